// SPDX-License-Identifier: GPL-3.0-or-later
// Progress of a search: the refresh every 50 ms, pausing, and the start and end of a
// search with the windows that go with them.
#include "engine/MyScanObject.h"
#include "engine/ProgressDisplay.h"

#include <chrono>
#include <thread>

// Does its work at most once per 50 ms of Now(); a call before NextTick does nothing unless
// paused. While Paused it loops, sleeping 30 ms a round, so a walker or comparer that calls it
// stays blocked here until Paused is cleared or Stopped is set.
void TScanObject::Tick() {
  do {
    const int64_t now = Now();
    if (now > NextTick) {
      NextTick = now + 50;
      if (!Paused) {
        // Pause time is left out: 5000 ms since StartTick with 2000 ms paused shows 3 seconds, the
        // remainder dropped by integer division.
        ElapsedSeconds = (now - StartTick - PauseTicks) / 1000;
        // The second comparer's count is taken and reset to zero in one atomic step, so no settled
        // comparison is counted twice or lost.
        ComparedCount += helperSettled_.exchange(0);
        if (Display) {
          Display->ShowElapsed(ElapsedSeconds);
          // Integer arithmetic: 53 of 100 is 53 %, not one less through rounding.
          const int p = CandidateCount > 0 ? int(ComparedCount * 100 / CandidateCount) : 0;
          // Redrawing only when the percentage changes.
          if (p != Display->ProgressPosition())
            SetProgress(p);
          // When no pair is running, lastOne_ keeps the last names seen; while it is still empty,
          // FileOne and FileTwo keep their "..." from BeginSearch.
          keepLastPair();
          if (!lastOne_.empty()) {
            FileOne = DisplayText(lastOne_.view());
            FileTwo = DisplayText(lastTwo_.view());
          }
          Display->ShowPair(FileOne, FileTwo);
        }
      }
      // Events run on every refresh, paused or not, so the window still answers while Tick holds
      // the caller.
      if (Display)
        Display->ProcessEvents();
      publishHalt();
    }
    if (Paused)
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
  } while (Paused && !Stopped);
}

// NextTick of 0 makes the first Tick refresh at once. The BeginUpdate here is ended by EndSearch.
void TScanObject::BeginSearch() {
  StartTick = Now();
  Paused = false;
  PauseTicks = 0;
  NextTick = 0;
  CandidateCount = FilesFound = ComparedCount = 0;
  WalkHandOvers = 0;
  BytesRead = 0;
  FileOne = FileTwo = QStringLiteral("...");
  pairOne_ = pairTwo_ = NoNode;
  lastOne_ = lastTwo_ = SharedBytes();
  Tree->ClearTree();
  forgetFolders();
  sharedStorage_.clear();
  SetProgress(0);
  if (Display) {
    Display->StatusbarClear();
    Display->SetRunning(true);
    Display->ShowProgressWindow();
  }
  Tree->BeginUpdate();
  HideMainWindow(true);
}

// Incomplete records whether the user stopped the search. Rows are protected before EndUpdate, and
// NextTick is zeroed so the Tick below draws the final counts at once.
void TScanObject::EndSearch() {
  Incomplete = Stopped;
  if (Display)
    Display->SetRunning(false);
  Tree->ExpandAll();
  ProtectRows();
  Tree->EndUpdate();
  if (Display)
    Display->StatusbarFill();
  NextTick = 0;
  Tick();
  HideMainWindow(false);
  if (Display)
    Display->RestoreApplication();
}

// pairOne_ set means this thread's own pair is shown. Otherwise the helper's pair is taken from
// one 64-bit word, first node in the high 32 bits, second in the low, and exchanged with 0 so the
// same pair is read only once.
void TScanObject::keepLastPair() {
  PNode one = pairOne_, two = pairTwo_;
  if (one == NoNode) {
    // This thread compares nothing now: the second comparer's pair is shown.
    const uint64_t pair = helperPair_.exchange(0);
    one = PNode(pair >> 32);
    two = PNode(pair);
  }
  if (one == NoNode)
    return;
  lastOne_ = Tree->NodeData(one)->Name;
  lastTwo_ = Tree->NodeData(two)->Name;
}

void TScanObject::HideMainWindow(bool Hide) {
  if (Display)
    Display->HideMainWindow(Hide);
}

// Values outside 0..100 are dropped, for example a percentage above 100 when ComparedCount
// outgrows CandidateCount.
void TScanObject::SetProgress(int Percent) {
  if (Percent < 0 || Percent > 100 || !Display)
    return;
  Display->ShowProgress(Percent);
}

void TScanObject::SetStatusText(const QString& Text) {
  if (!Display)
    return;
  Display->ShowStatus(Text);
  // Events run at once so the new text shows even inside a long call.
  Display->ProcessEvents();
}
