// The main window's commands that tick duplicates and delete files.
#include "app/f_Main.h"

#include "platform/TreeList.h"
#include "results/Deletion.h"
#include "util/MyShell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <unordered_set>

namespace {

const QString DeleteCaption = QStringLiteral("Löschen");
constexpr int Question = MB_YESNO | MB_ICONWARNING;
// About deleting a last copy: Enter must not be enough.
constexpr int LastCopyQuestion = Question | MB_DEFBUTTON2;

// A member of the group, none of those leaving in this command, that still exists as the
// search recorded it: while there is one, the files that leave are copies of it.
template <class Leaving>
bool HasKeptCopy(const ResultTree& tree, PNode group, Leaving leaving, FolderHandles& folders) {
  for (PNode n = tree.FirstChildOf(group); n != NoNode; n = tree.NextSiblingOf(n))
    if (tree.GetNodeKind(n) == nkDuplicate && !leaving(n) &&
        StillAsFound(*tree.NodeData(n), folders))
      return true;
  return false;
}

// Folders kept open by one command.
constexpr size_t CommandFolders = 64;

// Closes the list's update bracket however the deletion loop ends.
struct UpdateBracket {
  explicit UpdateBracket(ResultTree& tree) : tree(tree) { tree.BeginUpdate(); }
  ~UpdateBracket() { tree.EndUpdate(); }
  ResultTree& tree;
};

// A command that may run for seconds: a wait pointer, and the windows keep painting.
// Once it has run for a moment its window takes no input until it ends, and the list,
// empty to the view inside the update bracket, keeps its last picture.
class BusyCommand {
public:
  BusyCommand(QWidget* window, QWidget* list) : window_(window), list_(list) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    clock_.start();
  }
  ~BusyCommand() {
    if (busy_) {
      list_->setUpdatesEnabled(true);
      window_->setEnabled(true);
    }
    QApplication::restoreOverrideCursor();
  }
  void Tick() {
    if (clock_.elapsed() < next_)
      return;
    next_ = clock_.elapsed() + 50;
    if (!busy_) {
      busy_ = true;
      list_->setUpdatesEnabled(false);
      window_->setEnabled(false);
    }
    QCoreApplication::processEvents();
  }

private:
  QWidget* window_;
  QWidget* list_;
  QElapsedTimer clock_;
  qint64 next_ = 50;
  bool busy_ = false;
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
  FolderHandles folders(CommandFolders);
  if (tree_.GetNodeKind(node) == nkDuplicate &&
      !HasKeptCopy(
          tree_, tree_.ParentOf(node), [node](PNode n) { return n == node; }, folders) &&
      MsgBox(QStringLiteral("Von der Datei \"%1\" bliebe keine unveränderte Kopie übrig: Die "
                            "übrigen Kopien wurden seit der Suche verändert oder fehlen.\r\n"
                            "Soll die Datei trotzdem gelöscht werden?")
                 .arg(name),
             DeleteCaption, LastCopyQuestion) != IDYES)
    return;
  if (!DeleteFoundFile(*fi, folders)) {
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
  auto ticked = [this](PNode n) { return tree_.GetCheckState(n) == csCheckedNormal; };
  FolderHandles folders(CommandFolders);
  // Groups whose ticked files would leave no unchanged copy behind.
  std::unordered_set<PNode> lastCopies;
  {
    BusyCommand busy(this, ListView);
    PNodeArray groups;
    scanObject_->CollectNodes(groups, nkGroup);
    for (PNode g : groups) {
      busy.Tick();
      bool any = false;
      for (PNode n = tree_.FirstChildOf(g); n != NoNode && !any; n = tree_.NextSiblingOf(n))
        any = ticked(n);
      if (any && !HasKeptCopy(tree_, g, ticked, folders))
        lastCopies.insert(g);
    }
  }
  const bool deleteLastCopies =
      !lastCopies.empty() &&
      MsgBox(QStringLiteral("Bei %1 Gruppe(n) sind alle Dateien markiert, oder die übrigen "
                            "Kopien wurden seit der Suche verändert oder fehlen. Damit würde von "
                            "diesen Dateien keine einzige unveränderte Kopie übrig bleiben.\r\n"
                            "Sollen die markierten Dateien dieser Gruppen trotzdem gelöscht "
                            "werden?")
                 .arg(FormatCount(int64_t(lastCopies.size()))),
             DeleteCaption, LastCopyQuestion) == IDYES;

  QStringList failed;
  PNodeArray rows;
  // Deleting a row removes no other duplicate row, so the snapshot stays valid.
  scanObject_->CollectNodes(rows, nkDuplicate);
  {
    UpdateBracket bracket(tree_);
    BusyCommand busy(this, ListView);
    PNode group = NoNode;
    bool kept = false;  // group still has a copy that stays
    for (PNode n : rows) {
      busy.Tick();
      if (!ticked(n))
        continue;
      const bool last = lastCopies.count(tree_.ParentOf(n)) > 0;
      if (last && !deleteLastCopies)
        continue;  // stays ticked, as the user chose
      if (!last && tree_.ParentOf(n) != group) {
        // Looked at again right before the group's files go.
        group = tree_.ParentOf(n);
        kept = HasKeptCopy(tree_, group, ticked, folders);
      }
      const Fi* fi = tree_.NodeData(n);
      if ((!last && !kept) || !DeleteFoundFile(*fi, folders)) {
        failed << DisplayText(fi->Path());
        continue;
      }
      tree_.RemoveNode(n);
    }
    // Once after the loop instead of after every deletion: the same tree in the end, but
    // not the whole tree walked once per deleted file.
    scanObject_->RemoveEmptyGroups();
  }
  StatusbarFill();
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
