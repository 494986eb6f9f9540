// SPDX-License-Identifier: GPL-3.0-or-later
// What the search engine needs of the windows while it runs: the progress window
// implements it, the benchmark and the tests give it a silent stand-in.
#pragma once

#include <QString>
#include <cstdint>

class ProgressDisplay {
public:
  virtual ~ProgressDisplay() = default;

  virtual void StatusbarClear() = 0;
  // The number of duplicate rows and their total size in the main window's status bar, once
  // a search has ended or a saved result is shown (then also whether it is complete).
  virtual void StatusbarFill() = 0;
  // Pause and Stop usable while running; only "Schließen" afterwards.
  virtual void SetRunning(bool running) = 0;
  // The progress window with "..." as second file and an empty bar, at the front.
  virtual void ShowProgressWindow() = 0;
  // The main window hides and is disabled (true), or shows and is enabled (false).
  virtual void HideMainWindow(bool hide) = 0;
  // The application comes back from the taskbar if it was minimised.
  virtual void RestoreApplication() = 0;

  virtual int ProgressPosition() const = 0;
  // Progress bar, window caption "Status: N%" and the application title "N% - Tavinor".
  virtual void ShowProgress(int percent) = 0;
  virtual void ShowElapsed(int64_t seconds) = 0;
  virtual void ShowPair(const QString& fileOne, const QString& fileTwo) = 0;
  virtual void ShowStatus(const QString& text) = 0;
  virtual void SetApplicationTitle(const QString& title) = 0;
  // Handles every pending event: where Pause, Stop and closing reach a search.
  virtual void ProcessEvents() = 0;
};

// Shows nothing: for the benchmark and for tests that drive the engine alone.
class SilentDisplay : public ProgressDisplay {
public:
  void StatusbarClear() override {}
  void StatusbarFill() override {}
  void SetRunning(bool) override {}
  void ShowProgressWindow() override {}
  void HideMainWindow(bool) override {}
  void RestoreApplication() override {}
  int ProgressPosition() const override { return position_; }
  void ShowProgress(int percent) override { position_ = percent; }
  void ShowElapsed(int64_t) override {}
  void ShowPair(const QString&, const QString&) override {}
  void ShowStatus(const QString&) override {}
  void SetApplicationTitle(const QString&) override {}
  void ProcessEvents() override {}

private:
  int position_ = 0;
};
