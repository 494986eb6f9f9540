// Process priority through setpriority and the ioprio_set system call.
#include "platform/ProcessPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
constexpr int IoprioClassShift = 13;
constexpr int IoprioClassBestEffort = 2;
constexpr int IoprioWhoProcess = 1;
constexpr int IoprioLowestLevel = 7;
}  // namespace

void LowerProcessPriority() {
  setpriority(PRIO_PROCESS, 0, 19);
  syscall(SYS_ioprio_set, IoprioWhoProcess, 0,
          (IoprioClassBestEffort << IoprioClassShift) | IoprioLowestLevel);
}
