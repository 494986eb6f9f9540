// The main window's commands that delete ticked or focused files, move them to the trash,
// replace them by hard links, or let them share their storage with a copy.
#include "windows/f_Main.h"

#include "platform/MyShell.h"
#include "platform/RemovalPlan.h"
#include "platform/TreeList.h"
#include "windows/FileReasonTexts.h"
#include "windows/f_Options.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

namespace {

const char* const DeleteCaption = QT_TRANSLATE_NOOP("TMainForm", "Löschen");
constexpr int Question = MB_YESNO | MB_ICONWARNING;
// About deleting a last copy: Enter must not be enough.
constexpr int LastCopyQuestion = Question | MB_DEFBUTTON2;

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
        done(trash ? QCoreApplication::translate("TMainForm", "in den Papierkorb verschoben")
                   : QCoreApplication::translate("TMainForm", "gelöscht")),
        command(trash ? QCoreApplication::translate("TMainForm",
                                                    "verschiebt alle mit einem Häkchen versehenen "
                                                    "Dateien in den Papierkorb")
                      : QCoreApplication::translate(
                            "TMainForm", "löscht alle mit einem Häkchen versehenden Dateien")) {}
  Removal how;
  QString done;     // "... werden?" and "... konnte nicht ... werden."
  QString command;  // what the ticked-files command does
};

// A line of a failure list: the path, and the reason where there is one.
QString FailureLine(const Fi& file, const QString& reason) {
  const QString path = DisplayText(file.Path());
  return reason.isEmpty() ? path : path + QStringLiteral(" (") + reason + u')';
}

// What a command on a folder copy could not do, a line per path, each with why.
void AddFailures(const RemovalPlan::FolderOutcome& outcome, QStringList& failed) {
  for (const auto& [path, why] : outcome.refused)
    failed << DisplayText(path) + QStringLiteral(" (") + ReasonText(why) + u')';
}

// Why the copies that are there do not count, for the last-copy questions.
const char* const SeenTwice = QT_TRANSLATE_NOOP(
    "TMainForm",
    "womöglich dieselbe Datei, auf anderem Weg gesehen (durch ein Overlay oder eine Netzwerk- "
    "oder FUSE-Freigabe dieses Rechners)");

}  // namespace

void TMainForm::FileDeleteClick() {
  const PNode node = ListView->FocusedNode();
  if (node == NoNode)
    return;
  const Fi* fi = tree_.NodeData(node);
  // Headers have no folder; their name must never be taken for a file of the current folder.
  // A folder copy goes with the ticked ones only, where its counterpart is chosen.
  if (fi->Dir.empty() || tree_.GetNodeKind(node) == nkFolderCopy)
    return;
  if (!FileExistsW(fi->Path()))
    return;
  const DeleteWords words(forms_.OptionsForm && forms_.OptionsForm->UseTrash->isChecked());
  const QString name = DisplayText(fi->Name.view());
  RemovalPlan plan(*scanObject_, RemovalPlan::Only(node));
  if (const std::string& folder = plan.ProtectedBy(node); !folder.empty()) {
    MsgBox(tr("Die Datei \"%1\" liegt im geschützten Verzeichnis \"%2\" und wird "
              "nicht %3.")
               .arg(name, DisplayText(folder), words.done),
           tr(DeleteCaption), MB_ICONWARNING);
    return;
  }
  if (MsgBox(tr("Soll die Datei \"%1\" wirklich %2 werden?").arg(name, words.done),
             tr(DeleteCaption), Question) != IDYES)
    return;
  bool evenLast = false;
  if (tree_.GetNodeKind(node) == nkDuplicate) {
    const RemovalPlan::Kept kept = plan.KeptCopy(node);
    if (kept.copy == NoNode) {
      const QString why = kept.seenTwice == SameStorage::No
                              ? tr("Die übrigen Kopien wurden seit der Suche "
                                   "verändert oder fehlen.")
                              : tr("Die übrigen Dateien der Gruppe sind ") + tr(SeenTwice) + u'.';
      if (MsgBox(tr("Von der Datei \"%1\" bliebe keine unveränderte Kopie übrig: %2"
                    "\r\nSoll die Datei trotzdem %3 werden?")
                     .arg(name, why, words.done),
                 tr(DeleteCaption), LastCopyQuestion) != IDYES)
        return;
      evenLast = true;
    }
  }
  Refusal why;
  if (!plan.Remove(node, words.how, evenLast, why)) {
    // The specified text for deleting; the trash also says why it refused.
    MsgBox(words.how == Removal::Delete
               ? tr("Die Datei \"%1\" konnte nicht %2 werden.").arg(name, words.done)
               : tr("Die Datei \"%1\" konnte nicht %2 werden: %3.")
                     .arg(name, words.done, ReasonText(why)),
           tr(DeleteCaption), MB_ICONERROR);
    return;
  }
  tree_.RemoveNode(node);
  scanObject_->RemoveEmptyGroups();
  StatusbarFill();
}

void TMainForm::DeleteSelectedClick() {
  const DeleteWords words(forms_.OptionsForm && forms_.OptionsForm->UseTrash->isChecked());
  if (MsgBox(tr("Diese Funktion %1.   \r\nSollen alle markierten Dateien %2 werden?")
                 .arg(words.command, words.done),
             tr(DeleteCaption), Question) != IDYES)
    return;
  RemovalPlan plan(*scanObject_, RemovalPlan::Ticked(*scanObject_));
  RemovalPlan::LastCopies last;
  {
    BusyCommand busy(this, ListView);
    last = plan.GroupsWithoutCopy([&] { busy.Tick(); });
  }
  const QString why = last.seenTwice ? tr("die übrigen Kopien wurden seit der Suche verändert, "
                                          "fehlen oder sind ") +
                                           tr(SeenTwice)
                                     : tr("die übrigen Kopien wurden seit der Suche verändert "
                                          "oder fehlen");
  const bool deleteLastCopies =
      !last.groups.empty() &&
      MsgBox(tr("Bei %1 Gruppe(n) sind alle Dateien markiert, oder %2. Damit würde "
                "von diesen Dateien keine einzige unveränderte Kopie übrig bleiben."
                "\r\nSollen die markierten Dateien dieser Gruppen trotzdem %3 werden?")
                 .arg(FormatCount(int64_t(last.groups.size())), why, words.done),
             tr(DeleteCaption), LastCopyQuestion) == IDYES;

  QStringList failed;
  PNodeArray rows;
  {
    UpdateBracket bracket(tree_);
    BusyCommand busy(this, ListView);
    // Folder copies first, file by file, each file row going with its file.
    scanObject_->CollectNodes(rows, nkFolderCopy);
    for (PNode row : rows) {
      busy.Tick();
      if (tree_.GetCheckState(row) != csCheckedNormal)
        continue;
      const RemovalPlan::FolderOutcome outcome = plan.RemoveFolder(row, words.how);
      for (const Fi& file : outcome.done)
        if (const PNode fileRow = plan.RowOf(file); fileRow != NoNode)
          tree_.RemoveNode(fileRow);
      AddFailures(outcome, failed);
      if (outcome.gone || outcome.emptied)
        tree_.RemoveNode(row);
    }
    // Deleting a row removes no other duplicate row, so the snapshot stays valid.
    scanObject_->CollectNodes(rows, nkDuplicate);
    for (PNode n : rows) {
      busy.Tick();
      if (tree_.GetCheckState(n) != csCheckedNormal)
        continue;
      const bool lastCopy = last.groups.count(tree_.ParentOf(n)) > 0;
      if (lastCopy && !deleteLastCopies)
        continue;  // stays ticked, as the user chose
      Refusal reason;
      if (!plan.Remove(n, words.how, lastCopy, reason)) {
        // The list of deleting is the specified one, paths only; the trash says why.
        failed << FailureLine(*tree_.NodeData(n),
                              words.how == Removal::Trash ? ReasonText(reason) : QString());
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
    MsgBox(tr("Folgende Dateien konnten nicht %1 werden:     \r\n\r\n").arg(words.done) +
               failed.join(QStringLiteral("\r\n")),
           tr(DeleteCaption), MB_ICONERROR);
}

void TMainForm::forEachTicked(const QString& caption, const QString& question,
                              const QString& failureHead, const TickedStep& step,
                              const TickedFolderStep& folderStep) {
  if (MsgBox(question, caption, Question) != IDYES)
    return;
  RemovalPlan plan(*scanObject_, RemovalPlan::Ticked(*scanObject_));
  QStringList failed;
  PNodeArray groups;
  {
    BusyCommand busy(this, ListView);
    scanObject_->CollectNodes(groups, nkFolderCopy);
    for (PNode row : groups) {
      busy.Tick();
      if (tree_.GetCheckState(row) == csCheckedNormal && folderStep(plan, row, failed))
        tree_.SetCheckState(row, csUncheckedNormal);
    }
    scanObject_->CollectNodes(groups, nkGroup);
    for (PNode g : groups)
      for (PNode n = tree_.FirstChildOf(g); n != NoNode; n = tree_.NextSiblingOf(n)) {
        busy.Tick();
        if (tree_.GetCheckState(n) != csCheckedNormal)
          continue;
        Refusal reason;
        if (step(plan, n, reason))
          tree_.SetCheckState(n, csUncheckedNormal);  // its work is done
        else
          failed << FailureLine(*tree_.NodeData(n), ReasonText(reason));
      }
  }
  ListView->Repaint();
  StatusbarFill();  // linked names take their space once
  if (!failed.isEmpty())
    MsgBox(failureHead + QStringLiteral("     \r\n\r\n") + failed.join(QStringLiteral("\r\n")),
           caption, MB_ICONERROR);
}

void TMainForm::ReplaceWithLinksClick() {
  forEachTicked(tr("Durch harte Verknüpfungen ersetzen"),
                tr("Diese Funktion ersetzt alle mit einem Häkchen versehenen Dateien durch "
                   "harte Verknüpfungen zu einer unveränderten Kopie.   \r\n"
                   "Sollen alle markierten Dateien ersetzt werden?"),
                tr("Folgende Dateien konnten nicht durch harte Verknüpfungen ersetzt werden:"),
                [](RemovalPlan& plan, PNode copy, Refusal& why) { return plan.Link(copy, why); },
                [](RemovalPlan& plan, PNode row, QStringList& failed) {
                  const RemovalPlan::FolderOutcome outcome = plan.LinkFolder(row);
                  AddFailures(outcome, failed);
                  return outcome.refused.empty();
                });
}

void TMainForm::ShareStorageClick() {
  forEachTicked(tr("Speicher gemeinsam nutzen (Reflink)"),
                tr("Die markierten Dateien bleiben erhalten, teilen aber ihren Speicher mit "
                   "einer unveränderten Kopie. Das können nur manche Dateisysteme, etwa Btrfs "
                   "und XFS.   \r\n"
                   "Sollen alle markierten Dateien ihren Speicher teilen?"),
                tr("Folgende Dateien konnten ihren Speicher nicht mit einer Kopie teilen:"),
                [](RemovalPlan& plan, PNode copy, Refusal& why) { return plan.Share(copy, why); },
                [](RemovalPlan& plan, PNode row, QStringList& failed) {
                  const RemovalPlan::FolderOutcome outcome = plan.ShareFolder(row);
                  AddFailures(outcome, failed);
                  return outcome.refused.empty();
                });
}
