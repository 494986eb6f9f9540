// Options dialog.
#include "settings/f_Options.h"

#include "settings/ColorSwatch.h"

#include <QCheckBox>

TOptionsForm::TOptionsForm(QWidget* owner) : TTntSubForm(owner) {
  setObjectName(QStringLiteral("OptionsForm"));
  setWindowTitle(QStringLiteral("Optionen"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  // The check box gets an object name and a fixed place: x 16, y 155, width 353, height 20, in the
  // dialog's coordinates.
  SaveSettings = new QCheckBox(QStringLiteral("Einstellungen dauerhaft speichern"), this);
  SaveSettings->setObjectName(QStringLiteral("SaveSettings"));
  SaveSettings->setGeometry(16, 155, 353, 20);
  // The swatches start dark red for SProtected, black for SDuplicate and mid grey for SGroup.
  SProtected =
      new TColorSwatch(this, QStringLiteral("SProtected"), QColor(170, 0, 0), {32, 56, 30, 20});
  SDuplicate = new TColorSwatch(this, QStringLiteral("SDuplicate"), Qt::black, {32, 88, 30, 20});
  SGroup =
      new TColorSwatch(this, QStringLiteral("SGroup"), QColor(128, 128, 128), {32, 120, 30, 20});
}
