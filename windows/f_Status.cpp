// SPDX-License-Identifier: GPL-3.0-or-later
// Progress window.
#include "windows/f_Status.h"

#include "engine/MyScanObject.h"
#include "platform/WindowHints.h"
#include "windows/f_Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {
// Each label is placed at x,y and then sized to its text in the current font, so a caller that
// needs a fixed width has to resize it afterwards.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(x, y);
  label->adjustSize();
  return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, QRect place) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(place);
  return button;
}
}  // namespace

// All widgets get this window or GroupBox as their Qt parent, which deletes them with it. The
// value labels start as "..." until the engine fills them in.
TStatusForm::TStatusForm(QWidget* owner, TForms& forms, TScanObject& scan)
    : TTntSubForm(owner), forms_(forms), scan_(scan) {
  setObjectName(QStringLiteral("StatusForm"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  setFixedSize(541, 220);

  StatusLabel = makeLabel(this, "StatusLabel", tr("Status:"), 16, 12);
  StatusLabelContent = makeLabel(this, "StatusLabelContent", QStringLiteral("..."), 120, 12);
  TimeLabel = makeLabel(this, "TimeLabel", tr("Verstrichene Zeit:"), 16, 36);
  TimeLabelContent = makeLabel(this, "TimeLabelContent", QStringLiteral("..."), 120, 36);
  ImageSearch = new QLabel(this);
  ImageSearch->setObjectName(QStringLiteral("ImageSearch"));
  ImageSearch->setGeometry(488, 16, 32, 32);

  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setGeometry(16, 64, 505, 18);
  // The 0 to 100 range matches the percent that ShowProgress passes in.
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(false);

  GroupBox = new QGroupBox(tr("Vergleiche:"), this);
  GroupBox->setObjectName(QStringLiteral("GroupBox"));
  GroupBox->setGeometry(16, 92, 505, 75);
  FileOneLabel = makeLabel(GroupBox, "FileOneLabel", tr("1.Datei:"), 12, 24);
  FileTwoLabel = makeLabel(GroupBox, "FileTwoLabel", tr("2.Datei:"), 12, 47);
  FileOneLabelContent = makeLabel(GroupBox, "FileOneLabelContent", QStringLiteral("..."), 60, 24);
  FileTwoLabelContent = makeLabel(GroupBox, "FileTwoLabelContent", QStringLiteral("..."), 60, 47);
  // At x 60, a width of 437 ends at 497, inside the group's 505. Long paths are then cut at a
  // fixed width rather than widening the label, and ShowPair never resizes them.
  for (QLabel* value : {FileOneLabelContent, FileTwoLabelContent})
    value->resize(437, 18);

  PauseButton = makeButton(this, "PauseButton", tr("Pause"), {16, 180, 161, 25});
  StopButton = makeButton(this, "StopButton", tr("Stop"), {190, 180, 160, 25});
  CancelButton = makeButton(this, "CancelButton", tr("Schließen"), {360, 180, 159, 25});
  connect(PauseButton, &QPushButton::clicked, this, &TStatusForm::PauseClick);
  connect(StopButton, &QPushButton::clicked, this, &TStatusForm::StopClick);
  connect(CancelButton, &QPushButton::clicked, this, &TStatusForm::CloseClick);
  // Both widgets can take focus only so that they join the tab chain, which runs Schließen, Stop,
  // bar, group, Pause.
  ProgressBar->setFocusPolicy(Qt::TabFocus);
  GroupBox->setFocusPolicy(Qt::TabFocus);
  setTabOrder(CancelButton, StopButton);
  setTabOrder(StopButton, ProgressBar);
  setTabOrder(ProgressBar, GroupBox);
  setTabOrder(GroupBox, PauseButton);
}

void TStatusForm::FormCreate() {
  // Both sizes: the icon gives the picture for the screen's density.
  QIcon picture;
  picture.addFile(QStringLiteral(":/res/Kvist.png"));
  picture.addFile(QStringLiteral(":/res/Kvist@2x.png"));
  ImageSearch->setPixmap(picture.pixmap(QSize(32, 32), qApp->devicePixelRatio()));
  // Centred in the screen's free area; a panel takes no part of it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect room = screen->availableGeometry();
    // frameGeometry includes the title bar and borders. For example, a 1920-wide free area at x 0
    // and a 551-wide frame give x = (1920 - 551) / 2 = 684.
    move(room.x() + (room.width() - frameGeometry().width()) / 2,
         room.y() + (room.height() - frameGeometry().height()) / 2);
  }
}

void TStatusForm::FormPaint() {
  // The values follow the width of their captions in the current font.
  TimeLabelContent->move(TimeLabel->x() + TimeLabel->width() + 15, TimeLabelContent->y());
  // The status value uses the time value's column, so both values line up after the time caption.
  StatusLabelContent->move(TimeLabelContent->x(), StatusLabelContent->y());
  FileOneLabelContent->move(FileOneLabel->x() + FileOneLabel->width() + 10,
                            FileOneLabelContent->y());
  FileTwoLabelContent->move(FileOneLabelContent->x(), FileTwoLabelContent->y());
  // The captions are resized after the values have been placed. A font change therefore moves the
  // values only on the next paint, once these widths are current.
  for (QLabel* caption : {StatusLabel, TimeLabel, FileOneLabel, FileTwoLabel})
    caption->adjustSize();
}

// Setting Stopped is what tells the engine to stop. If the search is paused, the pause span is
// added first, so a pause that began at Now 5000 and is stopped at 8000 adds 3000 to PauseTicks.
void TStatusForm::StopClick() {
  TScanObject& s = scan();
  s.Stopped = true;
  if (s.Paused)
    s.PauseTicks += s.Now() - s.PauseStart;
  s.Paused = false;
  PauseButton->setText(tr("Pause"));
}

// Each resume adds Now - PauseStart to PauseTicks, so time spent paused is kept apart from the
// search's own running time.
void TStatusForm::PauseClick() {
  TScanObject& s = scan();
  s.Paused = !s.Paused;
  if (s.Paused) {
    s.PauseStart = s.Now();
    PauseButton->setText(tr("Fortsetzen"));
  } else {
    s.PauseTicks += s.Now() - s.PauseStart;
    PauseButton->setText(tr("Pause"));
  }
}

// Going through close() sends the click through closeEvent, so Schließen also stops the search.
void TStatusForm::CloseClick() {
  close();
}

void TStatusForm::closeEvent(QCloseEvent* event) {
  // Closing is a stop, never a cancellation of what was found; the window only hides.
  StopClick();
  // Accepting lets the close go ahead.
  event->accept();
}

// The base class handles the event first. A main window that HideMainWindow has hidden is not
// visible, so it stays hidden.
void TStatusForm::changeEvent(QEvent* event) {
  TTntSubForm::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isMinimized() && forms_.MainForm &&
      forms_.MainForm->isVisible())
    forms_.MainForm->showMinimized();  // the whole program goes to the taskbar
}

// Both status bar calls pass straight to the main form and need forms_.MainForm to be set.
void TStatusForm::StatusbarClear() {
  forms_.MainForm->StatusbarClear();
}

void TStatusForm::StatusbarFill() {
  forms_.MainForm->SearchEnded();
}

// Schließen is usable only while idle, and Stop and Pause only while a search runs.
void TStatusForm::SetRunning(bool running) {
  running_ = running;
  CancelButton->setEnabled(!running);
  StopButton->setEnabled(running);
  PauseButton->setEnabled(running);
}

// The second file and the bar are reset for a new run, while the first file keeps its old text
// until ShowPair replaces it.
void TStatusForm::ShowProgressWindow() {
  FileTwoLabelContent->setText(QStringLiteral("..."));
  ProgressBar->setValue(0);
  // show() leaves a minimised window where it is.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

// The main window is disabled as well as hidden, so it takes no input during the search. Without
// an earlier hide, mainWasMaximised_ is still false and the window comes back normal.
void TStatusForm::HideMainWindow(bool hide) {
  TMainForm* main = forms_.MainForm;
  if (hide) {
    // Hiding withdraws the window: the desktop forgets its state, so it is kept here.
    mainWasMaximised_ = main->isMaximized();
    main->hide();
    main->setEnabled(false);
  } else {
    ForgetStartMinimised(main);
    // Back as it was, maximised or normal; a minimised one comes back to be seen.
    if (mainWasMaximised_)
      ShowMaximised(main);
    else
      main->showNormal();
    main->setEnabled(true);
  }
}

// Both windows are un-minimised, each only if it is minimised.
void TStatusForm::RestoreApplication() {
  if (isMinimized())
    showNormal();
  if (forms_.MainForm->isMinimized())
    forms_.MainForm->showNormal();
}

int TStatusForm::ProgressPosition() const {
  return ProgressBar->value();
}

// Percent 42 gives "Status: 42%" here and "42% - Tavinor" on the main window. QProgressBar leaves
// its value unchanged for numbers outside 0..100, but the titles show them anyway.
void TStatusForm::ShowProgress(int percent) {
  ProgressBar->setValue(percent);
  setWindowTitle(tr("Status: %1%").arg(percent));
  SetApplicationTitle(QStringLiteral("%1% - Tavinor").arg(percent));
}

void TStatusForm::ShowElapsed(int64_t seconds) {
  TimeLabelContent->setText(FormatDuration(int32_t(seconds)));
  TimeLabelContent->adjustSize();
}

// No adjustSize here: the widths set in the constructor stay.
void TStatusForm::ShowPair(const QString& fileOne, const QString& fileTwo) {
  FileOneLabelContent->setText(fileOne);
  FileTwoLabelContent->setText(fileTwo);
}

void TStatusForm::ShowStatus(const QString& text) {
  StatusLabelContent->setText(text);
  StatusLabelContent->adjustSize();
}

void TStatusForm::SetApplicationTitle(const QString& title) {
  forms_.MainForm->setWindowTitle(title);
}

// Pending events, such as clicks on Pause and Stop, are handled while the caller keeps control.
void TStatusForm::ProcessEvents() {
  QCoreApplication::processEvents();
}
