// The walk of a folder tree on more than one thread. Each walker goes down its part in
// the order a single walk would; an idle one takes over the second half of the folder
// entries another has not reached yet. What a walker finds ahead of its place is written
// down and told where it belongs, so the sink hears every entry in exactly the order one
// walker from the first entry to the last would have told it.
#pragma once

#include "engine/FoundFiles.h"
#include "engine/MyStructs.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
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

// A regular file as the walk saw it.
struct WalkFile {
  int64_t size = 0;
  TDateTime created = 0, modified = 0;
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
  // The rest of the current folder's entries, walked by another walker.
  virtual void Rest(const std::shared_ptr<WalkJob>& job) = 0;
};

// What a walker found ahead of its place, kept in order to be told later.
class WalkLog final : public WalkSink {
public:
  void Enter(std::string_view name, FileId id) override;
  void Leave() override;
  void File(std::string_view name, const WalkFile& file) override;
  void Link(std::string_view name, std::string target) override;
  void PassOver() override;
  void Rest(const std::shared_ptr<WalkJob>& job) override;
  // Tells sink everything, in the order it was written.
  void TellTo(WalkSink& sink) const;

private:
  enum class Kind : uint8_t { Enter, Leave, File, Link, PassOver, Rest };
  struct Event {
    Kind kind;
    uint32_t index;  // into the vector of its kind
    uint64_t name;   // into names_
    uint32_t length;
  };
  void add(Kind kind, uint32_t index, std::string_view name = {});
  std::string names_;
  std::vector<Event> events_;
  std::vector<WalkFile> files_;
  std::vector<FileId> folders_;
  std::vector<std::string> targets_;
  std::vector<std::shared_ptr<WalkJob>> rests_;
};

// The rest of a folder's entries, handed from one walker to another.
struct WalkJob {
  std::string path;  // the folder's, ending with '/'
  FileId id;
  std::vector<WalkEntry> entries;
  WalkLog log;
  std::atomic<bool> done{false};
};

class WalkCrew;

// One walker going down one folder and everything below it, in order.
class FolderWalk {
public:
  FolderWalk(WalkCrew& crew, WalkSink& sink, bool onMain);
  // Walks the folder open (readable) in folder, whose path ends with '/' and which is
  // entered already: its entries in rest, or all of them without.
  void Run(Descriptor folder, const std::string& path, FileId id,
           std::vector<WalkEntry>* rest = nullptr);
  // Gives away the second half of the folder entries not reached yet in the shallowest
  // folder that has any, with what follows them there; none when there are none.
  std::shared_ptr<WalkJob> GiveAway();
  // Something is left to give away.
  bool HasMore();

private:
  struct Frame {
    uint64_t dev = 0, ino = 0;
    std::vector<WalkEntry> entries;
    size_t next = 0, end = 0;  // entries[next, end) are still this walker's
    size_t pathEnd = 0;
    std::vector<std::shared_ptr<WalkJob>> given;  // given away, the last first in order
  };
  bool halted();
  void readEntries(int fd, std::vector<WalkEntry>& entries);
  // One entry of the current folder, open in current.
  void take(const WalkEntry& e, Descriptor& current);
  void noteLinkOrPassOver(int folder, const std::string& name, bool maybeLink);
  void pop(Descriptor& current);
  WalkCrew& crew_;
  WalkSink& sink_;
  const bool onMain_;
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
  // Until job is done, doing other walkers' work meanwhile; false when stopped first.
  // Calling thread only.
  bool Await(WalkJob& job);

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
  void Joined(FolderWalk* walk);
  void Left(FolderWalk* walk);

private:
  void help();
  std::shared_ptr<WalkJob> steal();
  void run(const std::shared_ptr<WalkJob>& job, bool onMain);
  Setup setup_;
  std::mutex walkedLock_;
  std::unordered_set<FileId, FileIdHash>& walked_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<FolderWalk*> walks_;
  std::atomic<int> idle_{0};
  std::atomic<bool> ending_{false};
  std::atomic<uint64_t> handedOver_{0};
  std::vector<std::thread> helpers_;
};
