// The main window's commands that delete ticked or focused files, move them to the trash,
// replace them by hard links, or let them share their storage with a copy.
#include "windows/f_Main.h"

#include "platform/FileOperations.h"
#include "platform/MyShell.h"
#include "platform/TreeList.h"
#include "windows/f_Options.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QStringList>
#include <unordered_set>

namespace {

const QString DeleteCaption = QStringLiteral("Löschen");
constexpr int Question = MB_YESNO | MB_ICONWARNING;
// About deleting a last copy: Enter must not be enough.
constexpr int LastCopyQuestion = Question | MB_DEFBUTTON2;

// A member of the group, none of those leaving in this command, that still exists as the
// search recorded it, unchanged: while there is one, the files that leave are copies of
// it. NoNode when there is none. The one found before is looked at first, so that a group
// of many ticked copies is not walked once per copy.
template <class Leaving>
PNode KeptCopy(const ResultTree& tree, PNode group, Leaving leaving, FolderHandles& folders,
               PNode before) {
  auto keeps = [&](PNode n) {
    return tree.GetNodeKind(n) == nkDuplicate && !leaving(n) &&
           StillAsFound(*tree.NodeData(n), folders);
  };
  if (before != NoNode && tree.IsValid(before) && tree.ParentOf(before) == group && keeps(before))
    return before;
  for (PNode n = tree.FirstChildOf(group); n != NoNode; n = tree.NextSiblingOf(n))
    if (keeps(n))
      return n;
  return NoNode;
}

// The command's own step moved the change time of a file that other rows of the group
// name (hard links): they take it, and still count as unchanged copies.
void AdoptOwnChanges(ResultTree& tree, PNode group, const OwnChanges& changes) {
  for (PNode n = tree.FirstChildOf(group); n != NoNode; n = tree.NextSiblingOf(n)) {
    Fi* fi = tree.NodeData(n);
    for (const OwnChange& c : changes)
      if (fi->Inode == c.inode && fi->Dir.Device() == c.device)
        fi->Changed = c.changed;
  }
}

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

// The words of the delete commands: deleting for good, or moving to the trash.
struct DeleteWords {
  explicit DeleteWords(bool trash)
      : how(trash ? Removal::Trash : Removal::Delete),
        done(trash ? QStringLiteral("in den Papierkorb verschoben") : QStringLiteral("gelöscht")),
        command(trash ? QStringLiteral("verschiebt alle mit einem Häkchen versehenen Dateien in "
                                       "den Papierkorb")
                      : QStringLiteral("löscht alle mit einem Häkchen versehenden Dateien")) {}
  Removal how;
  QString done;     // "... werden?" and "... konnte nicht ... werden."
  QString command;  // what the ticked-files command does
};

// A line of a failure list: the path, and the reason where there is one.
QString FailureLine(const Fi& file, const QString& reason) {
  const QString path = DisplayText(file.Path());
  return reason.isEmpty() ? path : path + QStringLiteral(" (") + reason + u')';
}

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
  const DeleteWords words(forms_.OptionsForm && forms_.OptionsForm->UseTrash->isChecked());
  const QString name = DisplayText(fi->Name.view());
  if (const std::string& folder = scanObject_->ProtectedBy(node); !folder.empty()) {
    MsgBox(QStringLiteral("Die Datei \"%1\" liegt im geschützten Verzeichnis \"%2\" und wird "
                          "nicht %3.")
               .arg(name, DisplayText(folder), words.done),
           DeleteCaption, MB_ICONWARNING);
    return;
  }
  if (MsgBox(QStringLiteral("Soll die Datei \"%1\" wirklich %2 werden?").arg(name, words.done),
             DeleteCaption, Question) != IDYES)
    return;
  FileOperations ops;
  const PNode group = tree_.ParentOf(node);
  auto leaving = [node](PNode n) { return n == node; };
  if (tree_.GetNodeKind(node) == nkDuplicate &&
      KeptCopy(tree_, group, leaving, ops.Folders(), NoNode) == NoNode &&
      MsgBox(QStringLiteral("Von der Datei \"%1\" bliebe keine unveränderte Kopie übrig: Die "
                            "übrigen Kopien wurden seit der Suche verändert oder fehlen.\r\n"
                            "Soll die Datei trotzdem %2 werden?")
                 .arg(name, words.done),
             DeleteCaption, LastCopyQuestion) != IDYES)
    return;
  QString reason;
  if (!ops.Remove(*fi, words.how, &reason)) {
    // The specified text for deleting; the trash also says why it refused.
    MsgBox(words.how == Removal::Delete || reason.isEmpty()
               ? QStringLiteral("Die Datei \"%1\" konnte nicht %2 werden.").arg(name, words.done)
               : QStringLiteral("Die Datei \"%1\" konnte nicht %2 werden: %3.")
                     .arg(name, words.done, reason),
           DeleteCaption, MB_ICONERROR);
    return;
  }
  AdoptOwnChanges(tree_, group, ops.Changes());
  tree_.RemoveNode(node);
  scanObject_->RemoveEmptyGroups();
  StatusbarFill();
}

void TMainForm::DeleteSelectedClick() {
  const DeleteWords words(forms_.OptionsForm && forms_.OptionsForm->UseTrash->isChecked());
  if (MsgBox(QStringLiteral("Diese Funktion %1.   \r\nSollen alle markierten Dateien %2 werden?")
                 .arg(words.command, words.done),
             DeleteCaption, Question) != IDYES)
    return;
  auto ticked = [this](PNode n) { return tree_.GetCheckState(n) == csCheckedNormal; };
  FileOperations ops;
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
      if (any && KeptCopy(tree_, g, ticked, ops.Folders(), NoNode) == NoNode)
        lastCopies.insert(g);
    }
  }
  const bool deleteLastCopies =
      !lastCopies.empty() &&
      MsgBox(QStringLiteral("Bei %1 Gruppe(n) sind alle Dateien markiert, oder die übrigen "
                            "Kopien wurden seit der Suche verändert oder fehlen. Damit würde von "
                            "diesen Dateien keine einzige unveränderte Kopie übrig bleiben.\r\n"
                            "Sollen die markierten Dateien dieser Gruppen trotzdem %2 werden?")
                 .arg(FormatCount(int64_t(lastCopies.size())), words.done),
             DeleteCaption, LastCopyQuestion) == IDYES;

  QStringList failed;
  PNodeArray rows;
  // Deleting a row removes no other duplicate row, so the snapshot stays valid.
  scanObject_->CollectNodes(rows, nkDuplicate);
  {
    UpdateBracket bracket(tree_);
    BusyCommand busy(this, ListView);
    PNode kept = NoNode;  // the copy that stayed for the file before
    for (PNode n : rows) {
      busy.Tick();
      if (!ticked(n))
        continue;
      const PNode group = tree_.ParentOf(n);
      const bool last = lastCopies.count(group) > 0;
      if (last && !deleteLastCopies)
        continue;  // stays ticked, as the user chose
      const Fi* fi = tree_.NodeData(n);
      QString reason;
      if (!last) {
        // Looked at again right before each file goes.
        kept = KeptCopy(tree_, group, ticked, ops.Folders(), kept);
        if (kept == NoNode)
          reason = QStringLiteral("keine unveränderte Kopie bliebe übrig");
      }
      if ((!last && kept == NoNode) || !ops.Remove(*fi, words.how, &reason)) {
        // The list of deleting is the specified one, paths only; the trash says why.
        failed << FailureLine(*fi, words.how == Removal::Trash ? reason : QString());
        continue;
      }
      AdoptOwnChanges(tree_, group, ops.Changes());
      tree_.RemoveNode(n);
    }
    // Once after the loop instead of after every deletion: the same tree in the end, but
    // not the whole tree walked once per deleted file.
    scanObject_->RemoveEmptyGroups();
  }
  StatusbarFill();
  if (!failed.isEmpty())
    MsgBox(
        QStringLiteral("Folgende Dateien konnten nicht %1 werden:     \r\n\r\n").arg(words.done) +
            failed.join(QStringLiteral("\r\n")),
        DeleteCaption, MB_ICONERROR);
}

void TMainForm::forEachTicked(const QString& caption, const QString& question,
                              const QString& failureHead, const TickedStep& step) {
  if (MsgBox(question, caption, Question) != IDYES)
    return;
  QStringList failed;
  PNodeArray groups;
  scanObject_->CollectNodes(groups, nkGroup);
  {
    BusyCommand busy(this, ListView);
    for (PNode g : groups)
      for (PNode n = tree_.FirstChildOf(g); n != NoNode; n = tree_.NextSiblingOf(n)) {
        busy.Tick();
        if (tree_.GetCheckState(n) != csCheckedNormal)
          continue;
        QString reason;
        if (step(g, n, reason))
          tree_.SetCheckState(n, csUncheckedNormal);  // its work is done
        else
          failed << FailureLine(*tree_.NodeData(n), reason);
      }
  }
  ListView->Repaint();
  StatusbarFill();  // linked names take their space once
  if (!failed.isEmpty())
    MsgBox(failureHead + QStringLiteral("     \r\n\r\n") + failed.join(QStringLiteral("\r\n")),
           caption, MB_ICONERROR);
}

void TMainForm::ReplaceWithLinksClick() {
  FileOperations ops;
  forEachTicked(
      QStringLiteral("Durch harte Verknüpfungen ersetzen"),
      QStringLiteral("Diese Funktion ersetzt alle mit einem Häkchen versehenen Dateien durch "
                     "harte Verknüpfungen zu einer unveränderten Kopie.   \r\n"
                     "Sollen alle markierten Dateien ersetzt werden?"),
      QStringLiteral("Folgende Dateien konnten nicht durch harte Verknüpfungen ersetzt werden:"),
      [&](PNode group, PNode copy, QString& reason) {
        const PNode target = linkToCopy(group, copy, ops, reason);
        if (target == NoNode)
          return false;
        AdoptOwnChanges(tree_, group, ops.Changes());
        // The name now leads to the kept file, and its record says so.
        Fi* fi = tree_.NodeData(copy);
        const Fi* kept = tree_.NodeData(target);
        fi->Inode = kept->Inode;
        fi->Created = kept->Created;
        fi->Modified = kept->Modified;
        fi->Changed = kept->Changed;
        return true;
      });
}

void TMainForm::ShareStorageClick() {
  FileOperations ops;
  auto ticked = [this](PNode n) { return tree_.GetCheckState(n) == csCheckedNormal; };
  PNode kept = NoNode;  // the group's copy whose storage the ticked files take
  forEachTicked(
      QStringLiteral("Speicher gemeinsam nutzen (Reflink)"),
      QStringLiteral("Die markierten Dateien bleiben erhalten, teilen aber ihren Speicher mit "
                     "einer unveränderten Kopie. Das können nur manche Dateisysteme, etwa Btrfs "
                     "und XFS.   \r\n"
                     "Sollen alle markierten Dateien ihren Speicher teilen?"),
      QStringLiteral("Folgende Dateien konnten ihren Speicher nicht mit einer Kopie teilen:"),
      [&](PNode group, PNode copy, QString& reason) {
        // Looked at again before each file; one of another group is no member of this one.
        kept = KeptCopy(tree_, group, ticked, ops.Folders(), kept);
        reason = QStringLiteral("keine unveränderte Kopie, deren Speicher sie teilen kann");
        FileOperations::SharedNow shared;
        Fi* fi = tree_.NodeData(copy);
        if (kept == NoNode || !ops.ShareStorage(*fi, *tree_.NodeData(kept), shared, &reason))
          return false;
        fi->SharedBlocks = shared.file;
        tree_.NodeData(kept)->SharedBlocks = shared.target;
        return true;
      });
}

PNode TMainForm::linkToCopy(PNode group, PNode copy, FileOperations& ops, QString& reason) {
  // The target is the first unticked member outside the protected folders that takes the
  // link: an edit through a linked name would change a protected original.
  const QString changed = QStringLiteral("die Kopie hat sich verändert");
  bool protectedSeen = false, tried = false;
  reason.clear();
  for (PNode t = tree_.FirstChildOf(group); t != NoNode; t = tree_.NextSiblingOf(t)) {
    if (t == copy || tree_.GetNodeKind(t) != nkDuplicate ||
        tree_.GetCheckState(t) == csCheckedNormal)
      continue;
    if (!scanObject_->ProtectedBy(t).empty()) {
      protectedSeen = true;
      continue;
    }
    tried = true;
    QString why;
    switch (ops.ReplaceByLink(*tree_.NodeData(copy), *tree_.NodeData(t), &why)) {
    case LinkResult::Linked:
      return t;
    case LinkResult::CopyRefused:
      reason = why;
      return NoNode;
    case LinkResult::TargetRefused:
      // Of the copies tried, the most telling reason; a changed copy tells least.
      if (why != changed || reason.isEmpty())
        reason = why;
      break;
    }
  }
  if (!tried && protectedSeen)
    reason = QStringLiteral("die übrigen Kopien liegen in geschützten Verzeichnissen");
  else if (reason.isEmpty() || reason == changed)
    reason = QStringLiteral("keine unveränderte Kopie, auf die verknüpft werden kann");
  return NoNode;
}
