// SPDX-License-Identifier: GPL-3.0-or-later
// A result kept between runs: taken from the tree for saving, and shown again once proven.
#include "engine/MyScanObject.h"
#include "engine/NodeCompare.h"
#include "engine/ProgressDisplay.h"
#include "engine/ResultProof.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

SavedResult TScanObject::ResultToSave() {
  SavedResult saved;
  saved.FilesFound = FilesFound;
  saved.ComparedCount = ComparedCount;
  saved.ElapsedSeconds = ElapsedSeconds;
  if (!Tree)
    return saved;
  for (PNode g = Tree->FirstNode(); g != NoNode; g = Tree->NextSiblingOf(g)) {
    if (Tree->GetNodeKind(g) != nkGroup)
      continue;
    SavedGroup group;
    group.Size = Tree->NodeData(g)->Size;
    for (PNode n = Tree->FirstChildOf(g); n != NoNode; n = Tree->NextSiblingOf(n)) {
      if (Tree->GetNodeKind(n) != nkDuplicate)
        continue;
      SavedMember member;
      member.Record = *Tree->NodeData(n);
      member.Ticked = Tree->GetCheckState(n) == csCheckedNormal;
      member.Protected = !ProtectedBy(n).empty();
      group.Members.push_back(std::move(member));
    }
    // A member left alone (its copies deleted) is no duplicate any more.
    if (group.Members.size() >= 2)
      saved.Groups.push_back(std::move(group));
  }
  return saved;
}

bool TScanObject::AwaitHelper(std::function<void()> work) {
  if (!Stopped)
    return false;
  // Shared with the helper, which may outlive this call: a look into a folder on a server
  // that never answers never returns.
  struct Wait {
    std::mutex lock;
    std::condition_variable arrived;
    bool done = false;
  };
  const auto wait = std::make_shared<Wait>();
  try {
    std::thread([wait, work = std::move(work)] {
      work();
      const std::lock_guard<std::mutex> hold(wait->lock);
      wait->done = true;
      wait->arrived.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  Stopped = false;
  std::unique_lock<std::mutex> hold(wait->lock);
  while (!wait->done && !Stopped) {
    hold.unlock();
    if (Display)
      Display->ProcessEvents();
    hold.lock();
    wait->arrived.wait_for(hold, std::chrono::milliseconds(20), [&] { return wait->done; });
  }
  // Stopped at the last moment (the program ends) counts as stopped.
  const bool done = wait->done && !Stopped;
  Stopped = true;
  return done;
}

int64_t TScanObject::ShowSaved(SavedResult Result) {
  if (!Tree || !Stopped)
    return -1;
  struct Proof {
    std::atomic<bool> stop{false};
    SavedResult result;
    ProofOutcome outcome;
  };
  const auto proof = std::make_shared<Proof>();
  proof->result = std::move(Result);
  if (!AwaitHelper([proof] { proof->outcome = ProveSavedResult(proof->result, proof->stop); }) ||
      !proof->outcome.Complete) {
    proof->stop = true;
    return -1;
  }
  SavedResult saved = std::move(proof->result);
  const int64_t changed = proof->outcome.Changed;

  Tree->BeginUpdate();
  Tree->ClearTree();
  forgetFolders();
  sharedStorage_.clear();
  // The header as a search leaves it; there is nothing to sort yet.
  SortBy(colSize, SortDirection::Ascending);
  std::stable_sort(saved.Groups.begin(), saved.Groups.end(),
                   [](const SavedGroup& a, const SavedGroup& b) { return a.Size > b.Size; });
  PNodeArray ticked;
  for (SavedGroup& group : saved.Groups) {
    const PNode header = Tree->AppendChild();
    Tree->SetNodeKind(header, nkGroup);
    Tree->NodeData(header)->Size = group.Size;
    for (SavedMember& member : group.Members) {
      const PNode n = Tree->AppendChild(header);
      Fi* fi = Tree->NodeData(n);
      *fi = std::move(member.Record);
      NoteSharedStorage(*fi, member.SharedStorage);
      Tree->SetNodeKind(n, nkDuplicate);
      Tree->SetCheckType(n, ctCheckBox);
      if (member.Ticked)
        ticked.push_back(n);
    }
  }
  FilesFound = saved.FilesFound;
  CandidateCount = ComparedCount = saved.ComparedCount;
  ElapsedSeconds = saved.ElapsedSeconds;
  Incomplete = false;
  BytesRead = 0;
  Tree->ExpandAll();
  ProtectRows();
  // Rows protected now have no check box, and a row without one takes no tick.
  for (PNode n : ticked)
    Tree->SetCheckState(n, csCheckedNormal);
  Tree->EndUpdate();
  if (Display)
    Display->StatusbarFill();
  return changed;
}
