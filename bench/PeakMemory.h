// SPDX-License-Identifier: GPL-3.0-or-later
// The most memory the benchmark process has held so far, for the benchmarks' reports.
#pragma once

#include <sys/resource.h>

// Peak resident memory in MB.
inline long peakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}
