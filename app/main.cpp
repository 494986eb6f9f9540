// Tavinor: finds duplicate files.
#include "app/Application.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavinor"));
  QApplication::setOrganizationName(QStringLiteral("Orv"));
  QApplication::setDesktopFileName(QStringLiteral("tavinor"));
  TApplication tavinor;
  return tavinor.Run();
}
