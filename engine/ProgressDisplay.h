// What the search engine needs of the windows while it runs: the progress window
// implements it, the benchmark and the tests give it a silent stand-in.
#pragma once

#include <QString>
#include <cstdint>

class ProgressDisplay {
public:
  virtual ~ProgressDisplay() = default;

  // A search begins: the status bar is emptied, the progress window shows "..." and
  // its Pause and Stop buttons, and comes to the front.
  virtual void SearchStarting() = 0;
  // The main window hides and is disabled (true), or shows and is enabled (false).
  virtual void HideMainWindow(bool hide) = 0;
  // The search is over: buttons back to "Schließen" only, status bar filled.
  virtual void SearchEnded() = 0;
  // The application comes back from the taskbar if it was minimised.
  virtual void RestoreApplication() = 0;

  virtual int ProgressPosition() const = 0;
  // Progress bar, window caption "Status: N%" and the title "N% - Tavinor".
  virtual void ShowProgress(int percent) = 0;
  virtual void ShowElapsed(int64_t seconds) = 0;
  virtual void ShowPair(const QString& fileOne, const QString& fileTwo) = 0;
  virtual void ShowStatus(const QString& text) = 0;
  // The application title (taskbar text).
  virtual void SetApplicationTitle(const QString& title) = 0;
  // Handles every pending event: where Pause, Stop and closing reach a search.
  virtual void ProcessEvents() = 0;
};
