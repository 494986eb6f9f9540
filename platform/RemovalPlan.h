// SPDX-License-Identifier: GPL-3.0-or-later
// Which files of a command may go, and which copy stays for each: the one place that
// decides it for deleting, the trash, hard links and shared storage, below the windows.
//
// A file leaves only while another copy of its contents stays: a member of its group that
// does not leave in this command, unchanged since the search as far as the disk tells right
// before the file's step, and with storage of its own (not the same file seen through an
// overlay or a network mount of this machine), or another name of the file itself. A file in
// a protected folder never leaves and is never given another file's contents. The steps
// themselves run through FileOperations; what they prove to be their own changes is written
// into the records here, so that other names of a changed file still count as unchanged.
#pragma once

#include "engine/MyScanObject.h"
#include "platform/DistinctStorage.h"
#include "platform/FileOperations.h"
#include "platform/FileReasons.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class RemovalPlan {
public:
  // The rows that leave in this command: every ticked file outside the protected folders,
  // or the one given.
  static std::function<bool(PNode)> Ticked(TScanObject& scan);
  static std::function<bool(PNode)> Only(PNode file);

  RemovalPlan(TScanObject& scan, std::function<bool(PNode)> leaving,
              DistinctStorage storage = DistinctStorage::OfThisProcess());

  // The protected folder that holds the row's file, or the empty text.
  const std::string& ProtectedBy(PNode file) { return scan_.ProtectedBy(file); }

  // The member that stays when file goes; NoNode when none would, with the reason (copies
  // changed or gone, or only the same storage seen another way).
  struct Kept {
    PNode copy = NoNode;
    SameStorage seenTwice = SameStorage::No;  // why members that are there do not count
  };
  Kept KeptCopy(PNode file);

  // The groups in which a leaving file would leave no copy behind, asked before a command's
  // question; tick keeps the windows alive in long lists.
  struct LastCopies {
    std::unordered_set<PNode> groups;
    bool seenTwice = false;  // in one of them, a member is only another way to a file
  };
  LastCopies GroupsWithoutCopy(const std::function<void()>& tick = {});

  // The steps. Each is refused (false, with the reason) where the plan or the disk says no;
  // evenLast lets a file go that leaves no copy, as the user chose.
  bool Remove(PNode file, Removal how, bool evenLast, Refusal& why);
  // Replaces file by a hard link to the first member that takes it: not leaving, not
  // protected (an edit through the new name would change a protected file).
  bool Link(PNode file, Refusal& why);
  // Lets file share its storage with the first member that takes it (a protected one too:
  // it is only read).
  bool Share(PNode file, Refusal& why);

  // A folder copy's counterpart that stays: the first other member of its group that does
  // not leave in this command; with unprotected, none with a protected folder in it (an
  // edit through a new name would change a protected file). NoNode when there is none.
  PNode KeptFolder(PNode row, bool unprotected);
  // What came of a command on a folder copy.
  struct FolderOutcome {
    std::vector<Fi> done;                                   // files it removed or replaced
    std::vector<std::pair<std::string, Refusal>> refused;  // paths, with why
    bool gone = false;                                      // the folder itself went
    // None of its files and links stayed: what is left of it is no copy of anything.
    bool emptied = false;
  };
  // Removes the folder copy of row: each file while its counterpart in the kept folder is
  // unchanged and of storage of its own (another name of the file counts), with every
  // proof of Remove; each link while it and its counterpart hold what they held; then
  // each folder that is empty then, deepest first. Where anything stays, its folder stays.
  FolderOutcome RemoveFolder(PNode row, Removal how);
  // Replaces each file of the folder copy by a hard link to its counterpart in the kept
  // folder, or lets it share that counterpart's storage: Link and Share file by file.
  FolderOutcome LinkFolder(PNode row);
  FolderOutcome ShareFolder(PNode row);
  // The file row of a record that a folder command handled; NoNode when it has none.
  PNode RowOf(const Fi& file);

private:
  // The counterpart kept is as the search found it and not the copy seen another way.
  bool counterpartStays(const Fi& copy, const Fi& kept);
  // The last step's own changes taken into a kept counterpart's record and its row.
  void adoptOwnChanges(Fi& kept);
  using FileStepOn = std::function<bool(Fi& copy, Fi& kept, Refusal& why)>;
  FolderOutcome eachFilePair(PNode row, bool unprotectedKept, const FileStepOn& step);
  std::unordered_map<std::string, PNode> rows_;  // file rows by folder identity and name
  // What a link or shared storage takes file to, tried in list order.
  using Attempt = std::function<StepResult(const Fi& file, const Fi& target, Refusal& why)>;
  PNode firstTaking(PNode file, bool protectedToo, FileReason none, const Attempt& attempt,
                    Refusal& why);
  bool stays(PNode file, PNode copy, SameStorage& seenTwice);
  // The last step's own changes taken into the records of the file's other names.
  void adoptOwnChanges(PNode group);

  TScanObject& scan_;
  ResultTree& tree_;
  std::function<bool(PNode)> leaving_;
  DistinctStorage storage_;
  FileOperations ops_;
  PNode lastKept_ = NoNode;  // looked at first for the next file of its group
};
