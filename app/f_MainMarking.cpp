// The main window's commands that tick duplicates and delete files.
#include "app/f_Main.h"

#include "platform/TreeList.h"
#include "results/Deletion.h"
#include "util/MyShell.h"

#include <QStringList>

namespace {

const QString DeleteCaption = QStringLiteral("Löschen");
constexpr int Question = MB_YESNO | MB_ICONWARNING;

// Groups whose every member is ticked: deleting the ticks would leave no copy of them.
int64_t FullyTickedGroups(const ResultTree& tree, const TScanObject& scan) {
  PNodeArray groups;
  scan.CollectNodes(groups, nkGroup);
  int64_t count = 0;
  for (PNode g : groups) {
    bool all = tree.FirstChildOf(g) != NoNode;
    for (PNode n = tree.FirstChildOf(g); all && n != NoNode; n = tree.NextSiblingOf(n))
      all = tree.GetNodeKind(n) != nkDuplicate || tree.GetCheckState(n) == csCheckedNormal;
    count += all;
  }
  return count;
}

// Closes the list's update bracket however the deletion loop ends.
struct UpdateBracket {
  explicit UpdateBracket(ResultTree& tree) : tree(tree) { tree.BeginUpdate(); }
  ~UpdateBracket() { tree.EndUpdate(); }
  ResultTree& tree;
};

}  // namespace

void TMainForm::FileDeleteClick() {
  const PNode node = ListView->FocusedNode();
  if (node == NoNode)
    return;
  const Fi* fi = tree_.NodeData(node);
  // Headers have no folder; their name must never be taken for a file of the current folder.
  if (fi->Dir.empty())
    return;
  if (!FileExistsW(fi->Path()))
    return;
  const QString name = DisplayText(fi->Name.view());
  if (MsgBox(QStringLiteral("Soll die Datei \"%1\" wirklich gelöscht werden?").arg(name),
             DeleteCaption, Question) != IDYES)
    return;
  if (!DeleteFoundFile(*fi)) {
    MsgBox(QStringLiteral("Die Datei \"%1\" konnte nicht gelöscht werden.").arg(name),
           DeleteCaption, MB_ICONERROR);
    return;
  }
  tree_.RemoveNode(node);
  scanObject_->RemoveEmptyGroups();
  StatusbarFill();
}

void TMainForm::DeleteSelectedClick() {
  if (MsgBox(QStringLiteral("Diese Funktion löscht alle mit einem Häkchen versehenden Dateien."
                            "   \r\nSollen alle markierten Dateien gelöscht werden?"),
             DeleteCaption, Question) != IDYES)
    return;
  if (const int64_t lost = FullyTickedGroups(tree_, *scanObject_);
      lost > 0 &&
      MsgBox(QStringLiteral("Bei %1 Gruppe(n) sind alle Dateien markiert. Damit würde von "
                            "diesen Dateien keine einzige Kopie übrig bleiben.\r\nSollen "
                            "trotzdem alle markierten Dateien gelöscht werden?")
                 .arg(FormatCount(lost)),
             DeleteCaption, Question) != IDYES)
    return;

  QStringList failed;
  PNodeArray rows;
  // Deleting a row removes no other duplicate row, so the snapshot stays valid.
  scanObject_->CollectNodes(rows, nkDuplicate);
  {
    UpdateBracket bracket(tree_);
    for (PNode n : rows) {
      if (tree_.GetCheckState(n) != csCheckedNormal)
        continue;
      const Fi* fi = tree_.NodeData(n);
      if (!DeleteFoundFile(*fi)) {
        failed << DisplayText(fi->Path());
        continue;
      }
      tree_.RemoveNode(n);
      scanObject_->RemoveEmptyGroups();
      StatusbarFill();
    }
  }
  if (!failed.isEmpty())
    MsgBox(QStringLiteral("Folgende Dateien konnten nicht gelöscht werden:     \r\n\r\n") +
               failed.join(QStringLiteral("\r\n")),
           DeleteCaption, MB_ICONERROR);
}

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

// Ticks change no rows, so a repaint does instead of an update bracket, whose model reset
// would cost the list its selection, focus and scroll position.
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
