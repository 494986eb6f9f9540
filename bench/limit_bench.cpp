// SPDX-License-Identifier: GPL-3.0-or-later
// What this machine allows a duplicate search, as a yardstick for tavinor-bench: a plain
// program that walks a tree with one statx per entry and reads only the bytes a byte-exact
// search reading each file from its start must read, on N threads, with nothing else.
//
//   limit-bench --plan ROOT > PLAN       the bytes each file needs (reads the tree; untimed)
//   limit-bench [--threads N] PLAN ROOT  walks ROOT and reads what PLAN names, timed
//
// The plan: files grouped by size; each group read block by block (4 KiB), split by the
// bytes; a file needs the bytes up to the end of the block where it first differs from every
// other file of its size, and a file with an identical twin needs all of them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

constexpr size_t Block = 4096;

struct Found {
  std::string path;
  int64_t size;
};

// Walks the tree on threads: a shared stack of folders, one statx per entry.
std::vector<Found> Walk(const std::string& root, int threads) {
  std::mutex lock;
  std::vector<std::string> folders{root};
  std::vector<Found> files;
  std::atomic<int> busy{0};
  dev_t device = 0;
  struct stat rootSt {};
  if (::lstat(root.c_str(), &rootSt) == 0)
    device = rootSt.st_dev;
  auto work = [&] {
    std::vector<char> buffer(size_t(64) << 10);
    std::vector<Found> mine;
    for (;;) {
      std::string folder;
      {
        std::lock_guard<std::mutex> hold(lock);
        if (folders.empty()) {
          if (busy == 0)
            break;
        } else {
          folder = std::move(folders.back());
          folders.pop_back();
          ++busy;
        }
      }
      if (folder.empty()) {
        std::this_thread::yield();
        continue;
      }
      const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      std::vector<std::string> subs;
      for (long got; fd >= 0 && (got = ::syscall(SYS_getdents64, fd, buffer.data(), buffer.size())) > 0;) {
        for (long at = 0; at < got;) {
          const auto* e = reinterpret_cast<const dirent64*>(buffer.data() + at);
          at += e->d_reclen;
          if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
          struct statx sx {};
          if (::statx(fd, e->d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE, &sx) != 0)
            continue;
          const std::string path = folder + "/" + e->d_name;
          if (S_ISDIR(sx.stx_mode) && makedev(sx.stx_dev_major, sx.stx_dev_minor) == device)
            subs.push_back(path);
          else if (S_ISREG(sx.stx_mode))
            mine.push_back({path, int64_t(sx.stx_size)});
        }
      }
      if (fd >= 0)
        ::close(fd);
      std::lock_guard<std::mutex> hold(lock);
      for (std::string& s : subs)
        folders.push_back(std::move(s));
      --busy;
    }
    std::lock_guard<std::mutex> hold(lock);
    files.insert(files.end(), mine.begin(), mine.end());
  };
  std::vector<std::thread> pool;
  for (int i = 0; i < threads; ++i)
    pool.emplace_back(work);
  for (std::thread& t : pool)
    t.join();
  return files;
}

// The plan of one size group: the bytes each member needs, by refining classes of equal
// beginnings one block at a time.
void PlanGroup(const std::vector<const Found*>& group, std::vector<std::pair<int64_t, std::string>>& plan) {
  const int64_t size = group.front()->size;
  std::vector<int> fds;
  for (const Found* f : group)
    fds.push_back(::open(f->path.c_str(), O_RDONLY | O_CLOEXEC));
  std::vector<std::vector<size_t>> classes(1);
  for (size_t i = 0; i < group.size(); ++i)
    classes[0].push_back(i);
  std::string block(Block, '\0');
  for (int64_t at = 0; !classes.empty(); at += int64_t(Block)) {
    const int64_t end = std::min<int64_t>(at + int64_t(Block), size);
    std::vector<std::vector<size_t>> next;
    for (const auto& members : classes) {
      std::map<std::string, std::vector<size_t>> split;
      for (size_t m : members) {
        const ssize_t got = fds[m] >= 0 ? ::pread(fds[m], block.data(), size_t(end - at), at) : -1;
        split[got < 0 ? std::string("\1unreadable") + std::to_string(m) : block.substr(0, size_t(got))].push_back(m);
      }
      for (auto& [bytes, part] : split) {
        if (part.size() == 1 || end >= size) {
          for (size_t m : part)
            plan.emplace_back(end, group[m]->path);
        } else {
          next.push_back(std::move(part));
        }
      }
    }
    classes = std::move(next);
  }
  for (int fd : fds)
    if (fd >= 0)
      ::close(fd);
}

int MakePlan(const std::string& root) {
  std::vector<Found> files = Walk(root, 1);
  std::unordered_map<int64_t, std::vector<const Found*>> bySize;
  for (const Found& f : files)
    bySize[f.size].push_back(&f);
  std::vector<std::pair<int64_t, std::string>> plan;
  for (auto& [size, group] : bySize)
    if (group.size() > 1 && size > 0)
      PlanGroup(group, plan);
  std::sort(plan.begin(), plan.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  for (const auto& [bytes, path] : plan)
    std::printf("%lld\t%s\n", static_cast<long long>(bytes), path.c_str());
  return 0;
}

int Run(const std::string& planFile, const std::string& root, int threads) {
  std::vector<std::pair<int64_t, std::string>> plan;
  if (FILE* in = std::fopen(planFile.c_str(), "r")) {
    char* line = nullptr;
    size_t capacity = 0;
    for (ssize_t n; (n = ::getline(&line, &capacity, in)) > 0;) {
      char* tab = std::strchr(line, '\t');
      if (!tab)
        continue;
      line[n - 1] = '\0';
      plan.emplace_back(std::atoll(line), tab + 1);
    }
    std::free(line);
    std::fclose(in);
  } else {
    std::fprintf(stderr, "limit-bench: cannot read %s\n", planFile.c_str());
    return 1;
  }
  const auto t0 = std::chrono::steady_clock::now();
  const std::vector<Found> files = Walk(root, threads);
  const auto walked = std::chrono::steady_clock::now();
  std::atomic<size_t> next{0};
  std::atomic<uint64_t> bytesRead{0};
  auto read = [&] {
    std::vector<char> buffer(size_t(8) << 20);
    for (size_t i; (i = next++) < plan.size();) {
      const int fd = ::open(plan[i].second.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0)
        continue;
      for (int64_t at = 0; at < plan[i].first;) {
        const ssize_t got = ::pread(fd, buffer.data(), size_t(std::min<int64_t>(plan[i].first - at, int64_t(buffer.size()))), at);
        if (got <= 0)
          break;
        at += got;
        bytesRead += uint64_t(got);
      }
      ::close(fd);
    }
  };
  std::vector<std::thread> pool;
  for (int i = 0; i < threads; ++i)
    pool.emplace_back(read);
  for (std::thread& t : pool)
    t.join();
  const auto done = std::chrono::steady_clock::now();
  std::printf("files_found %zu\ncandidates %zu\nduplicate_groups -\nduplicate_files -\nbytes_read %llu\nwall_seconds %.3f\nwalk_seconds %.3f\n",
              files.size(), plan.size(), static_cast<unsigned long long>(bytesRead.load()),
              std::chrono::duration<double>(done - t0).count(),
              std::chrono::duration<double>(walked - t0).count());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  if (argc == 3 && std::strcmp(argv[1], "--plan") == 0)
    return MakePlan(argv[2]);
  int threads = 2;
  int i = 1;
  if (argc >= 3 && std::strcmp(argv[1], "--threads") == 0) {
    threads = std::max(1, std::atoi(argv[2]));
    i = 3;
  }
  if (argc - i != 2) {
    std::fprintf(stderr, "usage: limit-bench --plan ROOT > PLAN\n       limit-bench [--threads N] PLAN ROOT\n");
    return 2;
  }
  return Run(argv[i], argv[i + 1], threads);
}
