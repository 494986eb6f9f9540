// SPDX-License-Identifier: GPL-3.0-or-later
// Process priority through setpriority and the ioprio_set system call.
#include "platform/ProcessPriority.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

namespace {
bool keep = false;
constexpr int IoprioClassShift = 13;
constexpr int IoprioClassBestEffort = 2;
constexpr int IoprioWhoProcess = 1;
constexpr int IoprioLowestLevel = 7;

void lowerThread(int tid) {
  setpriority(PRIO_PROCESS, id_t(tid), 19);
  syscall(SYS_ioprio_set, IoprioWhoProcess, tid,
          (IoprioClassBestEffort << IoprioClassShift) | IoprioLowestLevel);
}
}  // namespace

void KeepProcessPriority() {
  keep = true;
}

void LowerProcessPriority() {
  if (keep)
    return;
  // On Linux both priorities belong to a thread, and new threads inherit them from the
  // thread that starts them; the threads that run already are lowered one by one.
  lowerThread(0);
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks)
    return;
  while (const dirent* entry = readdir(tasks)) {
    const int tid = std::atoi(entry->d_name);
    if (tid > 0)
      lowerThread(tid);
  }
  closedir(tasks);
}
