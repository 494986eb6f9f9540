// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window of a search: elapsed time, percentage, the pair being compared,
// and Pause, Stop and Schließen. It is the engine's progress display.
#pragma once

#include "engine/ProgressDisplay.h"
#include "windows/Forms.h"
#include "windows/TntSubForms.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TScanObject;

class TStatusForm : public TTntSubForm, public ProgressDisplay {
  Q_OBJECT
public:
  TStatusForm(QWidget* owner, TForms& forms, TScanObject& scan);

  // Tells a running search to stop and lifts a pause; harmless when none runs.
  void StopClick();
  void PauseClick();
  void CloseClick();

  QLabel* StatusLabel;
  QLabel* StatusLabelContent;
  QLabel* TimeLabel;
  QLabel* TimeLabelContent;
  QLabel* ImageSearch;
  QProgressBar* ProgressBar;
  QGroupBox* GroupBox;
  QLabel* FileOneLabel;
  QLabel* FileTwoLabel;
  QLabel* FileOneLabelContent;
  QLabel* FileTwoLabelContent;
  QPushButton* PauseButton;
  QPushButton* StopButton;
  QPushButton* CancelButton;

  // ProgressDisplay
  void StatusbarClear() override;
  void StatusbarFill() override;
  void SetRunning(bool running) override;
  // A search is under way.
  bool Running() const { return running_; }
  void ShowProgressWindow() override;
  void HideMainWindow(bool hide) override;
  void RestoreApplication() override;
  int ProgressPosition() const override;
  void ShowProgress(int percent) override;
  void ShowElapsed(int64_t seconds) override;
  void ShowPair(const QString& fileOne, const QString& fileTwo) override;
  void ShowStatus(const QString& text) override;
  void SetApplicationTitle(const QString& title) override;
  void ProcessEvents() override;

protected:
  void FormCreate() override;
  void FormPaint() override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  TScanObject& scan() { return scan_; }
  TForms& forms_;
  TScanObject& scan_;
  bool running_ = false;
  bool mainWasMaximised_ = false;  // the main window's state when a search hid it
};
