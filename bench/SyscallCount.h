// SPDX-License-Identifier: GPL-3.0-or-later
// Counts the system calls of this process by kind, threads started later included,
// through the kernel's syscall trace points (perf events). Needs tracefs and the right
// to read trace points (root, or perf_event_paranoid at most 1).
#pragma once

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class SyscallCount {
public:
  // Opens one counter per system call; Available() says whether it worked.
  SyscallCount() {
    const char* base = "/sys/kernel/tracing/events/syscalls";
    DIR* dir = ::opendir(base);
    if (!dir)
      return;
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name.rfind("sys_enter_", 0) != 0)
        continue;
      const long id = readId(std::string(base) + "/" + name + "/id");
      if (id < 0)
        continue;
      perf_event_attr attr{};
      attr.size = sizeof attr;
      attr.type = PERF_TYPE_TRACEPOINT;
      attr.config = uint64_t(id);
      attr.disabled = 1;
      attr.inherit = 1;  // threads the search starts
      attr.exclude_hv = 1;
      const int fd = int(::syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
      if (fd >= 0)
        counters_.push_back({name.substr(10), fd});
    }
    ::closedir(dir);
  }
  ~SyscallCount() {
    for (auto& c : counters_)
      ::close(c.second);
  }
  bool Available() const { return !counters_.empty(); }
  void Start() {
    for (auto& c : counters_)
      ::ioctl(c.second, PERF_EVENT_IOC_ENABLE, 0);
  }
  void Stop() {
    for (auto& c : counters_)
      ::ioctl(c.second, PERF_EVENT_IOC_DISABLE, 0);
  }
  // Calls by kind, most frequent first, without the kinds never called.
  std::vector<std::pair<std::string, uint64_t>> Counts() const {
    std::vector<std::pair<std::string, uint64_t>> out;
    for (const auto& c : counters_) {
      uint64_t value = 0;
      if (::read(c.second, &value, sizeof value) == sizeof value && value > 0)
        out.push_back({c.first, value});
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
      return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    return out;
  }

private:
  static long readId(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
      return -1;
    long id = -1;
    if (std::fscanf(f, "%ld", &id) != 1)
      id = -1;
    std::fclose(f);
    return id;
  }
  std::vector<std::pair<std::string, int>> counters_;
};
