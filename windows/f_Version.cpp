// SPDX-License-Identifier: GPL-3.0-or-later
// About window.
#include "windows/f_Version.h"

#include "BuildConfig.h"
#include "windows/ShowFormLazy.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {
// QT_TRANSLATE_NOOP only marks the text for extraction under the TVersionForm context. The
// constructor translates it at use with tr(Notice).
const char* const Notice = QT_TRANSLATE_NOOP(
    "TVersionForm",
    "Tavinor sucht in den gewählten Ordnern nach Dateien mit gleichem Inhalt und zeigt sie "
    "nach Gruppen geordnet an. Während der Suche werden Dateien nur gelesen, nie verändert. "
    "Gelöscht wird ausschließlich, was Sie selbst ausgewählt und ausdrücklich bestätigt "
    "haben. Tavinor ist freie Software: Sie dürfen es unter den Bedingungen der GNU General "
    "Public License, Version 3 oder (nach Ihrer Wahl) jeder späteren Version, weitergeben "
    "und verändern. Das Programm wird ohne jede Gewährleistung bereitgestellt; prüfen Sie "
    "vor dem Löschen, welche Kopie Sie behalten möchten.");

// By name in the program's language, whatever the system's locale says.
const char* const Months[] = {
    QT_TRANSLATE_NOOP("TVersionForm", "Januar"),
    QT_TRANSLATE_NOOP("TVersionForm", "Februar"),
    QT_TRANSLATE_NOOP("TVersionForm", "März"),
    QT_TRANSLATE_NOOP("TVersionForm", "April"),
    QT_TRANSLATE_NOOP("TVersionForm", "Mai"),
    QT_TRANSLATE_NOOP("TVersionForm", "Juni"),
    QT_TRANSLATE_NOOP("TVersionForm", "Juli"),
    QT_TRANSLATE_NOOP("TVersionForm", "August"),
    QT_TRANSLATE_NOOP("TVersionForm", "September"),
    QT_TRANSLATE_NOOP("TVersionForm", "Oktober"),
    QT_TRANSLATE_NOOP("TVersionForm", "November"),
    QT_TRANSLATE_NOOP("TVersionForm", "Dezember"),
};

// "Stand: 16. Dezember 2026": the release date.
QString ReleaseLine() {
  // The build's date is read as ISO. month() is 1 for January, so it maps to Months[0].
  const QDate released = QDate::fromString(QStringLiteral(TAVINOR_RELEASE_DATE), Qt::ISODate);
  return TVersionForm::tr("Stand: %1. %2 %3")
      .arg(released.day())
      .arg(TVersionForm::tr(Months[released.month() - 1]))
      .arg(released.year());
}
}  // namespace

TVersionForm::TVersionForm(QWidget* owner) : TTntSubForm(owner) {
  SetUpDialog(QStringLiteral("VersionForm"), tr("Version"));
  setFixedWidth(442);
  resize(442, 200);  // the height follows the content, see FormPaint

  Logo = new QLabel(this);
  Logo->setObjectName(QStringLiteral("Logo"));
  Logo->move(24, 24);

  InfoLabel = new QLabel(this);
  InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
  // The version is joined to its prefix at compile time. The label gets three lines: name and
  // version, tagline, and release line.
  InfoLabel->setText(QStringLiteral("Tavinor v" TAVINOR_VERSION "\n") +
                     tr("Findet doppelte Dateien für Linux-Desktops") + u'\n' +
                     ReleaseLine());
  InfoLabel->move(70, 24);
  InfoLabel->adjustSize();

  CopyrightLabel = new QLabel(tr(Notice), this);
  CopyrightLabel->setObjectName(QStringLiteral("CopyrightLabel"));
  // The width and wrapping are set in FormCreate, and the vertical place in FormPaint.
  CopyrightLabel->move(24, 80);

  Button = new QPushButton(tr("OK"), this);
  Button->setObjectName(QStringLiteral("Button"));
  // The x is centred in FormCreate and the y is set by FormPaint.
  Button->resize(110, 25);
  Button->setAutoDefault(false);
  connect(Button, &QPushButton::clicked, this, &TVersionForm::CloseClick);
}

void TVersionForm::FormCreate() {
  QIcon icon(QStringLiteral(":/res/tavinor.png"));
  // If the resource icon is missing, the application's icon is used instead.
  if (icon.isNull())
    icon = QApplication::windowIcon();
  const QPixmap picture = icon.pixmap(QSize(32, 32), devicePixelRatio());
  Logo->setPixmap(picture);
  Logo->resize(picture.deviceIndependentSize().toSize());

  // This leaves equal margins on both sides: 442 - 2 * 24 = 394.
  copyrightLimit_ = width() - 2 * CopyrightLabel->x();
  CopyrightLabel->setWordWrap(true);
  CopyrightLabel->setMaximumWidth(copyrightLimit_);
  // Once wrapping is on, heightForWidth gives the height the notice needs at 394.
  CopyrightLabel->resize(copyrightLimit_, CopyrightLabel->heightForWidth(copyrightLimit_));
  // (442 - 110) / 2 = 166 centres the button.
  Button->move((width() - Button->width()) / 2, Button->y());
  PaintStep();
}

void TVersionForm::FormPaint() {
  // The labels fit their text in the font they have now, which the previous paint's font
  // step may have changed.
  InfoLabel->adjustSize();
  // Before FormCreate has run, the limit is 0, so the notice is not resized to zero width.
  if (copyrightLimit_ > 0)
    CopyrightLabel->resize(copyrightLimit_, CopyrightLabel->heightForWidth(copyrightLimit_));

  // For example, an info label 48 high puts the notice at 24 + 48 + 15 = 87. A notice 100 high
  // puts the button at 207, and a 25-high button makes the height 252.
  CopyrightLabel->move(CopyrightLabel->x(), InfoLabel->y() + InfoLabel->height() + 15);
  Button->move(Button->x(), CopyrightLabel->y() + CopyrightLabel->height() + 20);
  const int clientHeight = Button->y() + Button->height() + 20;
  // The height is set only when it differs, so a paint that changes nothing does not resize the
  // window.
  if (height() != clientHeight)
    setFixedHeight(clientHeight);
}

void TVersionForm::CloseClick() {
  close();
}
