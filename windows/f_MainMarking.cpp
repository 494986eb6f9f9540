// The main window's commands that tick duplicates: by group, all but one per group, by
// folder and by age. Ticks change no rows, so a repaint does instead of an update bracket,
// whose model reset would cost the list its selection, focus and scroll position.
#include "windows/f_Main.h"

#include "platform/TreeList.h"

#include <algorithm>

void TMainForm::SetGroupCheckState(CheckState State) {
  const PNode group = ListView->FirstSelected();
  if (group == NoNode || tree_.GetNodeKind(group) != nkGroup)
    return;
  for (PNode n = tree_.FirstChildOf(group); n != NoNode; n = tree_.NextSiblingOf(n))
    if (tree_.GetNodeKind(n) == nkDuplicate)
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
  PNodeArray groups;
  scanObject_->CollectNodes(groups, nkGroup);
  for (PNode g : groups) {
    const PNode first = tree_.FirstChildOf(g);
    for (PNode n = first; n != NoNode; n = tree_.NextSiblingOf(n))
      if (n != first)
        tree_.SetCheckState(n, csCheckedNormal);
  }
  ListView->Repaint();
}

void TMainForm::UnSelectAllClick() {
  PNodeArray groups;
  scanObject_->CollectNodes(groups, nkGroup);
  for (PNode g : groups)
    for (PNode n = tree_.FirstChildOf(g); n != NoNode; n = tree_.NextSiblingOf(n))
      tree_.SetCheckState(n, csUncheckedNormal);
  ListView->Repaint();
}

namespace {

// A folder as the walk recorded it: by identity where known, else by its path.
bool SameFolder(const SharedFolder& a, const SharedFolder& b) {
  if (a.Inode() != 0 && b.Inode() != 0)
    return a.Device() == b.Device() && a.Inode() == b.Inode();
  return a.view() == b.view();
}

}  // namespace

// Ticks what choose picks in each group, with one exception: a group must keep a member
// that stays (not ticked; a protected one counts). Where the picks would leave none, the
// last of those that can be ticked stays unticked: choose orders its picks so that the
// one its rule would rather keep comes last.
void TMainForm::TickInGroups(const std::function<PNodeArray(const PNodeArray&)>& choose) {
  PNodeArray groups, members;
  scanObject_->CollectNodes(groups, nkGroup);
  for (PNode g : groups) {
    members.clear();
    for (PNode n = tree_.FirstChildOf(g); n != NoNode; n = tree_.NextSiblingOf(n))
      if (tree_.GetNodeKind(n) == nkDuplicate)
        members.push_back(n);
    PNodeArray picks = choose(members);
    std::erase_if(picks, [&](PNode n) {
      return tree_.GetCheckType(n) != ctCheckBox || tree_.GetCheckState(n) == csCheckedNormal;
    });
    const bool oneStays = std::any_of(members.begin(), members.end(), [&](PNode n) {
      return tree_.GetCheckState(n) != csCheckedNormal &&
             std::find(picks.begin(), picks.end(), n) == picks.end();
    });
    if (!oneStays && !picks.empty())
      picks.pop_back();
    for (PNode n : picks)
      tree_.SetCheckState(n, csCheckedNormal);
  }
  ListView->Repaint();
}

// Ticks the members inside the focused row's folder, or those outside it in groups that
// have a member inside.
void TMainForm::SelectByFolder(bool inside) {
  const PNode focused = ListView->FocusedNode();
  if (tree_.GetNodeKind(focused) != nkDuplicate)
    return;
  const SharedFolder folder = tree_.NodeData(focused)->Dir;
  TickInGroups([&](const PNodeArray& members) {
    PNodeArray in, out;
    for (PNode n : members)
      (SameFolder(tree_.NodeData(n)->Dir, folder) ? in : out).push_back(n);
    if (inside)
      return in;
    return in.empty() ? PNodeArray() : out;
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
  TickInGroups([&](const PNodeArray& members) {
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
