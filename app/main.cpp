// Tavinor: finds duplicate files.
#include "app/Application.h"
#include "platform/ProcessPriority.h"

#include <QApplication>

int main(int argc, char** argv) {
  // Before Qt starts its threads, so that every thread inherits the idle priority.
  LowerProcessPriority();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavinor"));
  QApplication::setOrganizationName(QStringLiteral("Orv"));
  QApplication::setDesktopFileName(QStringLiteral("tavinor"));
  TApplication tavinor;
  return tavinor.Run();
}
