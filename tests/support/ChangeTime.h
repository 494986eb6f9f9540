// Changes made by a test must show in the change time, even on a file system whose clock
// runs in coarse steps: the clock is first let pass the file's change time.
#pragma once

#include "engine/FoundFiles.h"

#include <sys/stat.h>
#include <ctime>

inline void LetChangeTimePass(const struct stat& st) {
  for (timespec now{};;) {
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (Nanoseconds(now) > Nanoseconds(st.st_ctim))
      return;
    const timespec moment{0, 1000000};
    ::nanosleep(&moment, nullptr);
  }
}
