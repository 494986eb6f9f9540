// SPDX-License-Identifier: GPL-3.0-or-later
// The walk of a folder tree on more than one thread. Each walker goes down its part in
// the order a single walk would; an idle one takes over the next sub-folder another has
// not reached yet in the deepest folder it is in. What a walker finds ahead of its place is written
// down and told where it belongs, so the sink hears every entry in exactly the order one
// walker from the first entry to the last would have told it.
#pragma once

#include "engine/FileIdentity.h"
#include "engine/MyFunctions.h"
#include "engine/MyStructs.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

class FilterCheck;
struct WalkJob;

// A folder's entry as the file system lists it.
struct WalkEntry {
  std::string name;
  unsigned char type;  // DT_*
};

// A regular file as the walk saw it. Its times stay in UTC: the C library converts to
// local time under a lock, which walkers on two threads would queue for.
struct WalkFile {
  int64_t size = 0;
  FileTime created, modified;
  uint64_t inode = 0;
  int64_t changed = 0;  // status-change time, nanoseconds
};

// Hears what a walk finds. Every call is about the current folder: at first the folder
// the walk started in.
class WalkSink {
public:
  virtual ~WalkSink() = default;
  // A sub-folder, current from now on.
  virtual void Enter(std::string_view name, FileId id) = 0;
  // The current folder is done; its parent is current again.
  virtual void Leave() = 0;
  virtual void File(std::string_view name, const WalkFile& file) = 0;
  // A symbolic link with its target, and an entry that is not listed: told only while the
  // walk notes folders.
  virtual void Link(std::string_view name, std::string target) = 0;
  virtual void PassOver() = 0;
  // An entry of the current folder (a sub-folder), walked by another walker.
  virtual void Handed(const std::shared_ptr<WalkJob>& job) = 0;
};

// What a walker finds ahead of the search's place, told in order while it is still being
// written: one walker writes, one tells, and what is told is let go at once, so it holds
// no more than the writer's lead.
class WalkLog final : public WalkSink {
public:
  WalkLog();
  ~WalkLog() override;
  WalkLog(const WalkLog&) = delete;
  WalkLog& operator=(const WalkLog&) = delete;

  // The writer's side.
  void Enter(std::string_view name, FileId id) override;
  void Leave() override;
  void File(std::string_view name, const WalkFile& file) override;
  void Link(std::string_view name, std::string target) override;
  void PassOver() override;
  void Handed(const std::shared_ptr<WalkJob>& job) override;
  // Nothing more is written.
  void Close();

  // The teller's side: tells sink what was written since the last call; how many events.
  size_t TellNew(WalkSink& sink);
  bool Closed() const { return closed_.load(std::memory_order_acquire); }

private:
  enum class Kind : uint8_t { Enter, Leave, File, Link, PassOver, Handed };
  struct Block {
    explicit Block(size_t size) : bytes(size) {}
    std::vector<char> bytes;
    std::atomic<size_t> filled{0};
    std::atomic<Block*> next{nullptr};
  };
  static constexpr size_t BlockSize = size_t(16) << 10;
  static constexpr size_t Head = 3;  // the kind, the name's length
  // One event: kind, name length, what the kind carries, the name.
  void write(Kind kind, std::string_view name, const void* data, size_t size);
  Block* first_;         // the teller's
  size_t toldUpTo_ = 0;  // in first_
  Block* last_;          // the writer's
  std::atomic<bool> closed_{false};
  std::mutex handedLock_;
  std::deque<std::shared_ptr<WalkJob>> handed_;
};

// A sub-folder handed from one walker to another, with its folder.
struct WalkJob {
  std::string path;  // the folder's, ending with '/'
  FileId id;
  std::vector<WalkEntry> entries;
  WalkLog log;
};

class WalkCrew;

// One walker going down one folder and everything below it, in order.
class FolderWalk {
public:
  // job: the one this walker runs; none for the calling thread's own walk.
  FolderWalk(WalkCrew& crew, WalkSink& sink, bool onMain, const WalkJob* job);
  // Walks the folder open (readable) in folder, whose path ends with '/' and which is
  // entered already: only the entries in some, or all of them without.
  void Run(Descriptor folder, const std::string& path, FileId id,
           std::vector<WalkEntry>* some = nullptr);
  // Gives away a sub-folder not reached yet; none when there is none.
  std::shared_ptr<WalkJob> GiveAway();
  // Something is left to give away.
  bool HasMore();

private:
  struct Given {
    size_t at;  // the entry
    std::shared_ptr<WalkJob> job;
  };
  struct Frame {
    uint64_t dev = 0, ino = 0;
    std::vector<WalkEntry> entries;
    size_t next = 0, end = 0;  // entries[next, end) are still to come
    size_t pathEnd = 0;
    std::vector<Given> given;  // sub-folders among them another walker takes
    size_t searchFrom = 0;     // no sub-folder left to give before it
  };
  // The first sub-folder still to come in f and not given away; f.end for none.
  size_t nextToGive(Frame& f) const;
  bool halted();
  void readEntries(int fd, std::vector<WalkEntry>& entries);
  // One entry of the current folder, open in current.
  void take(const WalkEntry& e, Descriptor& current);
  void noteLinkOrPassOver(int folder, const std::string& name, bool maybeLink);
  void pop(Descriptor& current);
  WalkCrew& crew_;
  WalkSink& sink_;
  const bool onMain_;
  const WalkJob* job_;
  std::mutex lock_;  // frames_ and path_, as a thief sees them
  std::vector<Frame> frames_;
  std::string path_;
  std::vector<char> listing_;
};

// The walkers of one walk: the calling thread and helpers, sharing the folders walked.
class WalkCrew {
public:
  struct Setup {
    const FilterCheck* filter = nullptr;
    bool noteFolders = false;  // links and entries passed over are told
    int helpers = 1;           // threads beside the calling one
    std::function<void()> tick;          // keeps the windows alive; calling thread only
    std::function<bool()> stopped;       // asked by the calling thread
    std::function<bool()> paused;        // asked by helpers
    // For tests: the calling thread waits after each folder it enters until an idle
    // helper has taken what it can, and this is called before a handed-over folder is
    // opened again by its path.
    bool handOverEachFolder = false;
    std::function<void(const std::string& path)> beforeHandOver;
  };
  WalkCrew(Setup setup, std::unordered_set<FileId, FileIdHash>& walked);
  ~WalkCrew();
  WalkCrew(const WalkCrew&) = delete;
  WalkCrew& operator=(const WalkCrew&) = delete;

  // The calling thread's walk; the sink hears it all, in order, on this thread.
  void Walk(Descriptor folder, const std::string& path, FileId id, WalkSink& sink);
  // Tells sink what job found, as it is found, until it is done; meanwhile takes over
  // part of its walker's work when there is nothing to tell. False when stopped first.
  // Calling thread only.
  bool Tell(WalkJob& job, WalkSink& sink);

  // Records the folder open in fd as walked; false when it was walked already, or when it
  // lies on another device than its parent (parentDev, 0 for a root) or is a mount point.
  bool EnterOnce(int fd, uint64_t parentDev, FileId& id);
  const FilterCheck& Filter() const { return *setup_.filter; }
  bool NoteFolders() const { return setup_.noteFolders; }
  void Tick() { setup_.tick(); }
  bool Stopped() const { return setup_.stopped(); }
  bool Ended() const { return ending_.load(std::memory_order_relaxed); }
  bool Paused() const { return setup_.paused(); }
  // A walker has new entries to give away.
  void Offered(FolderWalk* walk);
  // Folders handed from one walker to another so far.
  uint64_t HandedOver() const { return handedOver_.load(std::memory_order_relaxed); }
  void Joined(FolderWalk* walk, const WalkJob* job);
  void Left(FolderWalk* walk);

private:
  void help();
  // Work given away by the walker running job (any walker for none).
  std::shared_ptr<WalkJob> steal(const WalkJob* from = nullptr);
  void run(const std::shared_ptr<WalkJob>& job, bool onMain);
  Setup setup_;
  std::mutex walkedLock_;
  std::unordered_set<FileId, FileIdHash>& walked_;
  std::mutex lock_;
  std::condition_variable wake_;
  struct Running {
    FolderWalk* walk;
    const WalkJob* job;  // none for the calling thread's own walk
  };
  std::vector<Running> walks_;
  std::atomic<int> idle_{0};
  std::atomic<bool> ending_{false};
  std::atomic<uint64_t> handedOver_{0};
  std::vector<std::thread> helpers_;
};
