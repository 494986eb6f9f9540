// Options dialog.
#include "settings/f_Options.h"

#include <QCheckBox>

TOptionsForm::TOptionsForm(QWidget* owner) : TTntSubForm(owner) {
  setObjectName(QStringLiteral("OptionsForm"));
  setWindowTitle(QStringLiteral("Optionen"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  SaveSettings = new QCheckBox(QStringLiteral("Einstellungen dauerhaft speichern"), this);
  SaveSettings->setObjectName(QStringLiteral("SaveSettings"));
  SaveSettings->setGeometry(16, 155, 353, 20);
}
