// SPDX-License-Identifier: GPL-3.0-or-later
// The walk: one top-level node per regular file under the roots, in the order the
// walkers' sink hears them.
#include "engine/MyScanObject.h"

#include "engine/FolderWalk.h"
#include "engine/FileIdentity.h"
#include "engine/MountInfo.h"
#include "engine/MyFunctions.h"
#include "engine/RootFolder.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// O_CLOEXEC keeps the descriptor out of any program started later.
constexpr int ReadFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

}  // namespace

// Skips, without a message, an empty root, one that FindRootFolder does not report as a folder,
// and one that cannot be opened. A root on a mount that may hang is looked up in a helper thread;
// any other root is opened here, relative to the descriptor FindRootFolder returned.
void TScanObject::ScanRoot(const QString& Root) {
  if (Root.isEmpty())
    return;
  const std::string given = PathBytes(Root);
  // Folders are recorded as they really are: a root reached through a link would leave
  // the link in every path, and a later delete must not follow links.
  const MountInfo mounts = MountInfo::OfThisProcess();
  RootFolder root = FindRootFolder(given, &mounts);
  Descriptor readable;
  if (root.state == RootFolder::State::MayHang) {
    if (!awaitRoot(given, root, readable))
      return;
  } else if (root.state == RootFolder::State::Folder) {
    readable = Descriptor(::openat(root.fd.Get(), ".", ReadFolderFlags));
  }
  // Checked again after awaitRoot, whose answer may be no folder or a failed open.
  if (root.state != RootFolder::State::Folder || readable.Get() < 0)
    return;
  struct stat st {};
  // When fstat fails the root is still walked but is not listed among the searched roots.
  if (::fstat(readable.Get(), &st) == 0)
    searchedRoots_.push_back({root.path, uint64_t(st.st_dev)});
  ScanDir(std::move(readable), root.path);
}

// Returns false when no thread can be started or the user stops first; root and readable then keep
// what they held. The helper repeats the whole lookup without the mount table and opens the folder
// itself.
bool TScanObject::awaitRoot(const std::string& given, RootFolder& root, Descriptor& readable) {
  // Shared with the helper, which may outlive the search, the window and this object: a
  // call on a server that never answers never returns.
  struct Answer {
    std::mutex lock;
    std::condition_variable arrived;
    bool done = false;
    RootFolder root;
    Descriptor readable;
  };
  const auto answer = std::make_shared<Answer>();
  try {
    std::thread([answer, given] {
      RootFolder found = FindRootFolder(given, nullptr);
      Descriptor fd;
      if (found.state == RootFolder::State::Folder)
        fd = Descriptor(::openat(found.fd.Get(), ".", ReadFolderFlags));
      const std::lock_guard<std::mutex> hold(answer->lock);
      answer->root = std::move(found);
      answer->readable = std::move(fd);
      answer->done = true;
      answer->arrived.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  SetStatusText(QCoreApplication::translate("TScanObject", "Warte auf Antwort von \"") +
                PathText(given) + QStringLiteral("\"..."));
  std::unique_lock<std::mutex> hold(answer->lock);
  // The lock is dropped around Tick so the helper can deliver its answer; every 20 ms the loop
  // wakes to tick, and the predicate guards against spurious wakeups.
  while (!answer->done && !Stopped) {
    hold.unlock();
    Tick();
    hold.lock();
    answer->arrived.wait_for(hold, std::chrono::milliseconds(20), [&] { return answer->done; });
  }
  // Read while the lock is held, so a late answer cannot change it between the check and the move.
  const bool done = answer->done;
  if (done) {
    root = std::move(answer->root);
    readable = std::move(answer->readable);
  }
  hold.unlock();
  SetStatusText(QCoreApplication::translate("TScanObject", "Suche Dateien..."));
  return done;
}

// Each folder's shared record is made with its first file; with folder groups on, the
// folder index holds it and what the walk saw in each folder.
class TScanObject::TreeSink final : public WalkSink {
public:
  // Frames start with the root. Without a folder index, recorded stays NoFolder and folder stays
  // empty until the first file needs it; with one, folder is the path the index just stored, so
  // records and index share one block.
  TreeSink(TScanObject& scan, WalkCrew& crew, const std::string& path, FileId id)
      : scan_(scan), crew_(crew), index_(scan.GroupFolders ? &scan.walkFolders_ : nullptr),
        path_(path) {
    Frame root{id, path.size(), {}, FolderIndex::NoFolder};
    if (index_) {
      root.recorded = index_->Add(FolderIndex::NoFolder, LastName(path), path, id);
      root.folder = index_->Folders().back().path;
    }
    frames_.push_back(std::move(root));
  }

  // pathEnd remembers the length including the new '/': "/data/" entering "pics" gives
  // "/data/pics/" and pathEnd 11, which Leave cuts back to for the parent.
  void Enter(std::string_view name, FileId id) override {
    path_.append(name).push_back('/');
    Frame child{id, path_.size(), {}, FolderIndex::NoFolder};
    if (index_) {
      child.recorded = index_->Add(frames_.back().recorded, name, path_, id);
      child.folder = index_->Folders().back().path;
    }
    frames_.push_back(std::move(child));
  }
  // Needs Leave calls balanced with Enter: the root frame must never be popped, as the parent's
  // pathEnd is read after the pop.
  void Leave() override {
    frames_.pop_back();
    path_.resize(frames_.back().pathEnd);
  }
  void File(std::string_view name, const WalkFile& file) override {
    Frame& f = frames_.back();
    const PNode node = scan_.Tree->AppendChild();
    // A node the tree cannot make counts as passed over, so the folder index does not take the
    // folder as fully seen.
    if (node == NoNode) {
      PassOver();
      return;
    }
    ++scan_.FilesFound;
    if (index_)
      index_->FileListed(f.recorded);
    // Made on the first file only, so a folder without files allocates no block when no index is
    // kept.
    if (f.folder.empty())
      f.folder = SharedFolder(path_, f.id.device, f.id.inode);
    Fi* fi = scan_.Tree->NodeData(node);
    fi->Name = SharedBytes(name);
    fi->Dir = f.folder;
    fi->Size = file.size;
    fi->Created = FileTimeToLocalDateTime(file.created);
    fi->Modified = FileTimeToLocalDateTime(file.modified);
    fi->Inode = file.inode;
    fi->Changed = file.changed;
  }
  // Links get no node in the tree; only the folder index, when kept, records them.
  void Link(std::string_view name, std::string target) override {
    if (index_)
      index_->AddLink(frames_.back().recorded, name, std::move(target));
  }
  void PassOver() override {
    if (index_)
      index_->PassedOver(frames_.back().recorded);
  }
  // Work handed over from another walker is taken on through the crew with this same sink.
  void Handed(const std::shared_ptr<WalkJob>& job) override {
    crew_.Tell(*job, *this);
  }

private:
  struct Frame {
    FileId id;
    size_t pathEnd;
    SharedFolder folder;
    uint32_t recorded;  // in the folder index, when one is kept
  };
  TScanObject& scan_;
  WalkCrew& crew_;
  FolderIndex* index_;
  std::string path_;
  std::vector<Frame> frames_;
};

void TScanObject::ScanDir(Descriptor Folder, const std::string& Dir) {
  publishHalt();
  WalkCrew::Setup setup;
  setup.filter = &filter_;
  setup.noteFolders = GroupFolders;
  // On a machine with one core the walk runs without helpers.
  setup.helpers = std::thread::hardware_concurrency() > 1 ? WalkHelpers : 0;
  setup.tick = [this] { Tick(); };
  setup.stopped = [this] { return Stopped; };
  // Walkers read the pause state from halt_, not from Paused.
  setup.paused = [this] { return halt_.load(std::memory_order_relaxed) == Halt::Pause; };
  setup.handOverEachFolder = HandOverEachFolder;
  setup.beforeHandOver = BeforeHandOver;
  WalkCrew crew(std::move(setup), walked_);
  FileId id;
  // If EnterOnce refuses the root, nothing is walked and no sink is made.
  if (Folder.Get() < 0 || !crew.EnterOnce(Folder.Get(), 0, id))
    return;
  TreeSink sink(*this, crew, Dir, id);
  crew.Walk(std::move(Folder), Dir, id, sink);
  // Added up over the roots; BeginSearch zeroes it.
  WalkHandOvers += crew.HandedOver();
}
