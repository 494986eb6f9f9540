// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands that tick duplicates: by group, all but one per group, by
// folder and by age. Ticks change no rows, so a repaint does instead of an update bracket,
// whose model reset would cost the list its selection, focus and scroll position.
#include "windows/f_Main.h"

#include "platform/TreeList.h"

#include <algorithm>
#include <optional>

namespace {

// Rows that a tick stands for: files, and folders that are copies.
bool IsMember(NodeKind kind) {
  return kind == nkDuplicate || kind == nkFolderCopy;
}

// The groups whose members can be ticked: of files and of folders.
PNodeArray TickableGroups(const ResultTree& tree) {
  PNodeArray groups;
  for (PNode g = tree.FirstNode(); g != NoNode; g = tree.NextSiblingOf(g))
    if (tree.GetNodeKind(g) == nkGroup || tree.GetNodeKind(g) == nkFolderGroup)
      groups.push_back(g);
  return groups;
}

// A folder as the walk recorded it: by identity where known, else by its path.
bool SameFolder(const SharedFolder& a, const SharedFolder& b) {
  if (a.Inode() != 0 && b.Inode() != 0)
    return a.Device() == b.Device() && a.Inode() == b.Inode();
  return a.view() == b.view();
}

}  // namespace

void TMainForm::SetGroupCheckState(CheckState State) {
  const PNode group = ListView->FirstSelected();
  if (group == NoNode ||
      (tree_.GetNodeKind(group) != nkGroup && tree_.GetNodeKind(group) != nkFolderGroup))
    return;
  for (PNode n = tree_.FirstChildOf(group); n != NoNode; n = tree_.NextSiblingOf(n))
    if (IsMember(tree_.GetNodeKind(n)))
      tree_.SetCheckState(n, State);
  ListView->Repaint();
}

void TMainForm::GroupSelectClick() {
  SetGroupCheckState(csCheckedNormal);
}

void TMainForm::GroupUnSelectClick() {
  SetGroupCheckState(csUncheckedNormal);
}

void TMainForm::SelectAllButNotFirst() {
  for (PNode g : TickableGroups(tree_)) {
    const PNode first = tree_.FirstChildOf(g);
    for (PNode n = first; n != NoNode; n = tree_.NextSiblingOf(n))
      if (n != first)
        tree_.SetCheckState(n, csCheckedNormal);
  }
  ListView->Repaint();
}

void TMainForm::UnSelectAllClick() {
  for (PNode g : TickableGroups(tree_))
    for (PNode n = tree_.FirstChildOf(g); n != NoNode; n = tree_.NextSiblingOf(n))
      tree_.SetCheckState(n, csUncheckedNormal);
  ListView->Repaint();
}

// Sets the ticks of each group that choose touches (it gives no answer for the others):
// the members it picks are ticked, the others unticked. A group must keep a member that
// stays (not ticked; a protected one counts): where the picks would leave none, the last
// of them stays unticked, so choose orders its picks with the one its rule would rather
// keep last.
void TMainForm::TickInGroups(
    const std::function<std::optional<PNodeArray>(const PNodeArray&)>& choose) {
  PNodeArray members;
  for (PNode g : TickableGroups(tree_)) {
    members.clear();
    for (PNode n = tree_.FirstChildOf(g); n != NoNode; n = tree_.NextSiblingOf(n))
      if (IsMember(tree_.GetNodeKind(n)))
        members.push_back(n);
    std::optional<PNodeArray> chosen = choose(members);
    if (!chosen)
      continue;
    PNodeArray& picks = *chosen;
    std::erase_if(picks, [&](PNode n) { return tree_.GetCheckType(n) != ctCheckBox; });
    if (picks.size() == members.size() && !picks.empty())
      picks.pop_back();
    for (PNode n : members) {
      const bool picked = std::find(picks.begin(), picks.end(), n) != picks.end();
      tree_.SetCheckState(n, picked ? csCheckedNormal : csUncheckedNormal);
    }
  }
  ListView->Repaint();
}

// Ticks the members inside the focused row's folder, or those outside it in groups that
// have a member inside.
void TMainForm::SelectByFolder(bool inside) {
  const PNode focused = ListView->FocusedNode();
  if (!IsMember(tree_.GetNodeKind(focused)))
    return;
  const SharedFolder folder = tree_.NodeData(focused)->Dir;
  // Groups with a member in the folder are touched; the others keep their ticks.
  TickInGroups([&](const PNodeArray& members) -> std::optional<PNodeArray> {
    PNodeArray in, out;
    for (PNode n : members)
      (SameFolder(tree_.NodeData(n)->Dir, folder) ? in : out).push_back(n);
    if (in.empty())
      return std::nullopt;
    return inside ? in : out;
  });
}

void TMainForm::SelectInFolderClick() {
  SelectByFolder(true);
}

void TMainForm::SelectOutsideFolderClick() {
  SelectByFolder(false);
}

// Keeps the member changed last (newest) or first (oldest); of equal times, the first in
// the list.
void TMainForm::SelectAllButByAge(bool newest) {
  TickInGroups([&](const PNodeArray& members) -> std::optional<PNodeArray> {
    // From the one to tick first to the one to keep: by age, equal times in reverse list
    // order, so that the first in the list is the last of its time.
    PNodeArray order(members.rbegin(), members.rend());
    std::stable_sort(order.begin(), order.end(), [&](PNode a, PNode b) {
      const TDateTime ta = tree_.NodeData(a)->Modified, tb = tree_.NodeData(b)->Modified;
      return newest ? ta < tb : ta > tb;
    });
    if (!order.empty())
      order.pop_back();  // the one the rule keeps
    return order;
  });
}

void TMainForm::SelectAllButNewestClick() {
  SelectAllButByAge(true);
}

void TMainForm::SelectAllButOldestClick() {
  SelectAllButByAge(false);
}
