// SPDX-License-Identifier: GPL-3.0-or-later
// The search engine: holds the roots of the next search, runs it phase by phase on the
// result tree (walk, size grouping, comparison, gathering of unreadable files, removal
// of size groups) and answers queries over the tree.
#pragma once

#include "engine/FolderCopies.h"
#include "engine/FolderIndex.h"
#include "engine/MyStructs.h"
#include "engine/ProvenClasses.h"
#include "engine/ResultTree.h"
#include "engine/SavedResult.h"
#include "engine/SearchFilter.h"

#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class ProgressDisplay;
class ProtectedFolders;
class ProtectionCheck;

class TScanObject {
public:
  TScanObject();
  ~TScanObject();

  // Assigned once by the main window; assigning none is ignored.
  void SetTree(ResultTree* tree) {
    if (tree)
      Tree = tree;
  }
  void SetDisplay(ProgressDisplay* display) { Display = display; }

  // A complete search over Roots; returns when it is over.
  void Execute();
  // Walks one root. A root on a mount that may hang (network, FUSE) is found and opened on
  // a thread of its own while the windows stay alive: Stop ends a wait for a server that
  // never answers, and that root is then not searched.
  void ScanRoot(const QString& Root);
  // Walks the folder open in Folder (readable), whose real path is Dir (ending with '/'),
  // and its sub-folders.
  void ScanDir(class Descriptor Folder, const std::string& Dir);
  void GroupBySize();
  void AddSizeGroup(const PNodeArray& Nodes, int64_t Count, int64_t Last, int64_t Size);
  // Compares the size groups, on two threads when there are at least HelperFrom
  // candidates; the outcome is the same either way.
  void CompareGroups();
  void AddDuplicateGroup(const PNodeArray& Items, int64_t Size);
  void GroupDeniedFiles();
  void RemoveSizeGroups();
  // Marks the duplicates whose blocks the file system shares with other files.
  void MarkSharedBlocks();
  // Lists the folders that are copies of each other above the file groups, largest first.
  void AddFolderGroups();
  void RemoveEmptyGroups();

  // Keeps the windows alive: refreshes the progress display and handles events at most
  // every 50 ms, and waits here while the search is paused.
  void Tick();
  void BeginSearch();
  void EndSearch();
  void HideMainWindow(bool Hide);
  // Percentages outside 0..100 are ignored.
  void SetProgress(int Percent);
  void SetStatusText(const QString& Text);

  // Fills Nodes (replacing its contents) with every node of Kind, in tree order.
  void CollectNodes(PNodeArray& Nodes, NodeKind Kind) const;
  int64_t CountNodes(NodeKind Kind) const;
  // The storage the rows of Kind take: names of one file (hard links), and files that share
  // all their blocks (reflinks), once.
  int64_t SumSizes(NodeKind Kind) const;
  // What deleting all but one copy of each duplicate group would still free: per group, the
  // storage of its members beyond one.
  int64_t FreeableSize() const;
  // The ticked files and their bytes; a ticked folder copy counts its files and bytes.
  // Without a walk of the file rows, so that it can be asked after every tick.
  struct TickedFiles {
    int64_t files = 0, bytes = 0;
  };
  TickedFiles Ticked() const;
  // A ticked file or folder copy lies on a file system that can share blocks between files,
  // as the mount table names it. Walks the rows only when the ticks changed.
  bool TickedOnSharingFileSystem();
  // Where the file's blocks lie when it shares them (SharedStorageKey), as last asked;
  // 0 forgets it. Taken by the figures.
  void NoteSharedStorage(const Fi& file, uint64_t key);
  // The file system reported blocks of the file shared with other files (reflinks).
  bool SharesBlocks(const Fi& file) const;
  // Sorts the tree by a column and shows the sort in the column header.
  void SortBy(int Column, SortDirection Direction);
  // The header shows the list sorted so, without sorting it.
  void showSortedBy(int Column, SortDirection Direction);

  // Folders whose files are never ticked (none while unset). Their rows are marked at the
  // end of a search and by ProtectRows.
  const ProtectedFolders* Protected = nullptr;
  // Takes the protected folders and the mounts afresh, then takes every duplicate row
  // inside a protected folder its check box and its tick, and gives every other duplicate
  // row its check box. Without rows there is nothing to mark: the work waits for them.
  void ProtectRows();
  // One folder more or less: only it is looked at anew, then the rows marked.
  void FolderProtected(const std::string& folder);
  void FolderUnprotected(const std::string& folder);
  // The protected folder that holds the row's file (a duplicate or an unreadable file), or
  // the empty text.
  const std::string& ProtectedBy(PNode node);

  // The duplicate groups in list order, for keeping: each member with its tick and whether
  // a protected folder holds it, and the figures of the search.
  SavedResult ResultToSave();
  // Runs work on a helper thread of its own and waits for it with the windows alive; false
  // when stopped first (Stop, or the main window closed) or while a search runs. Meanwhile
  // the engine counts as running, so that no search starts. A stopped work finishes alone:
  // what it uses must be its own (held by the function).
  bool AwaitHelper(std::function<void()> work);
  // Shows a saved result as a search leaves its result (largest groups first, expanded, the
  // current protected folders marked, the status bar filled), with the ticks it had on the
  // rows that are not protected now. First every member is proven still to be the file
  // saved (ProveSavedResult), on a helper thread while the windows stay alive; Stop (or
  // closing the main window) ends the wait and leaves the list as it was. The number of
  // members that changed or vanished and left; -1 when stopped or while a search runs.
  int64_t ShowSaved(SavedResult Result);

  // Milliseconds of a clock that never wraps; tests may replace it.
  int64_t Now() const { return Clock(); }
  std::function<int64_t()> Clock;
  // Read pieces of the comparison: the largest, and the first (one block).
  size_t MaxPiece = size_t(8) << 20;
  size_t FirstPiece = 4096;
  // Files each comparer may hold open at once (further bounded by the process limit).
  size_t OpenFileCap = 4096;
  // Candidates from which a second comparer works beside the search's thread: below it,
  // starting the thread would cost more than it gains.
  size_t HelperFrom = 512;
  // Threads that walk beside the search's thread; the list is the same with any number.
  int WalkHelpers = 1;
  // For tests: the search's thread hands folders over to an idle helper at every folder
  // it enters, and this is called before a helper opens a folder handed over by its path.
  bool HandOverEachFolder = false;
  std::function<void(const std::string& path)> BeforeHandOver;
  // Folders the last walk handed from one thread to another.
  uint64_t WalkHandOvers = 0;

  ResultTree* Tree = nullptr;
  ProgressDisplay* Display = nullptr;
  QStringList Roots;
  // What the next search leaves out; the roots themselves are always searched.
  SearchFilter Filter;
  // The next search lists folders whose whole contents are copies.
  bool GroupFolders = false;
  // The folders that are copies, as the last search found them (none for a saved result).
  FolderCopies& Folders() { return folderCopies_; }
  const FolderCopies& Folders() const { return folderCopies_; }
  // The folder of a folder row; FolderIndex::NoFolder for any other row.
  uint32_t FolderOfRow(PNode row) const;
  // Where what searches learn is kept: a search then reads only files that are new or
  // changed since. None: every search reads everything.
  SearchMemory* Memory = nullptr;
  // A change this soon after the last one may leave the change time as it was (file
  // systems keep it in steps of up to two seconds): files changed within it before the
  // search are not remembered as proven. Nanoseconds.
  int64_t UnseenChangeWindow = int64_t(2) * 1000000000;
  // Waits until what the last search learned is kept (the next search and the end of the
  // program wait for it as well).
  void FinishSaving();
  bool Stopped = true;
  // The list is what a stopped search had found when it stopped.
  bool Incomplete = false;
  int64_t ElapsedSeconds = 0;
  int64_t NextTick = 0;
  int64_t StartTick = 0;
  int64_t CandidateCount = 0;
  int64_t FilesFound = 0;
  int64_t ComparedCount = 0;
  bool Paused = false;
  int64_t PauseTicks = 0;
  int64_t PauseStart = 0;
  QString FileOne;
  QString FileTwo;
  // Bytes the comparison has read in this search.
  uint64_t BytesRead = 0;

private:
  // Takes what Memory proved, loaded beside the walk, once the walk is over.
  void awaitProven(std::thread& loader, const std::atomic<bool>& loaded);
  // Notes a compared group's outcome for Memory.
  void learn(const class SizeGroups& groups, size_t group);
  // Hands what this search learned to Memory, on a thread of its own.
  void startSaving();
  ProvenClasses proven_;
  struct LearnedNode {
    PNode node;
    uint32_t number;
  };
  std::vector<LearnedNode> learned_;
  std::thread saver_;
  std::vector<SearchMemory::Root> searchedRoots_;
  uint32_t nextClass_ = 0;
  bool learnedNew_ = false;  // some group was read: the memory has something to learn
  int64_t startedAt_ = 0;    // wall-clock nanoseconds

  // The root found and opened on a helper thread, waited for with the windows alive;
  // false when the search was stopped first.
  bool awaitRoot(const std::string& given, struct RootFolder& root, class Descriptor& readable);

  std::unique_ptr<ProtectionCheck> protection_;
  bool protectionStale_ = false;  // the list changed while there were no rows
  void markRows();
  // The protected folder above a folder row's folder or anywhere in it; the empty text.
  const std::string& protectedInFolder(PNode row);
  std::unordered_map<PNode, std::string> folderRowsProtected_;
  // What TickedOnSharingFileSystem found, and for which ticks.
  struct SharingAnswer {
    uint64_t tickChanges = ~uint64_t(0), nodesCreated = 0;
    bool any = false;
  } sharingAnswer_;
  // SharedStorageKey by file, for the files that share blocks.
  std::unordered_map<FileId, uint64_t, FileIdHash> sharedStorage_;
  // Calls each for every sibling list with rows of kind: the storage they take (each
  // distinct storage once), how many distinct ones there are, and the last row's size.
  void forEachStorage(NodeKind kind,
                      const std::function<void(int64_t storage, int64_t units, int64_t size)>&
                          each) const;
  // Hears the walk on the search's thread and builds the list from it.
  class TreeSink;
  FilterCheck filter_;
  FolderIndex walkFolders_;  // what the walk saw, kept while the option is on
  FolderCopies folderCopies_;
  std::unordered_map<PNode, uint32_t> folderRows_;
  void forgetFolders();
  // Folders walked in this search, so that overlapping roots walk each folder once.
  std::unordered_set<FileId, FileIdHash> walked_;
  // The pair being compared, and the names of the last pair compared: the nodes go once
  // their size group is done, and the last refresh must still name them.
  PNode pairOne_ = NoNode, pairTwo_ = NoNode;
  SharedBytes lastOne_, lastTwo_;
  void keepLastPair();

  // What the second comparer sees of the search: whether to go on, pause or stop (set
  // with every refresh), and what it reports back, its pair packed in one value.
  enum class Halt { Run, Pause, Stop };
  std::atomic<Halt> halt_{Halt::Stop};
  std::atomic<int64_t> helperSettled_{0};
  std::atomic<uint64_t> helperPair_{0};
  void publishHalt() { halt_ = Stopped ? Halt::Stop : Paused ? Halt::Pause : Halt::Run; }
  void compareOnHelper(class GroupComparer& comparer, class SizeGroups& groups);
  // Applies the outcomes of the groups finished since the last call, in group order.
  void applyFinished(const class SizeGroups& groups, size_t& applied);
  uint64_t openFileLimit_ = 0;
};
