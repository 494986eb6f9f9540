// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands that delete ticked or focused files, move them to the trash,
// replace them by hard links, or let them share their storage with a copy.
#include "windows/f_Main.h"

#include "platform/MyShell.h"
#include "platform/RemovalPlan.h"
#include "platform/TreeList.h"
#include "windows/CommandProgress.h"
#include "windows/FileReasonTexts.h"
#include "windows/ResultListView.h"
#include "windows/Options.h"

#include <QApplication>
#include <QCoreApplication>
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
  // "12 Dateien gelöscht, 30,00 MB frei": what was done, and the storage the list no longer
  // counts (in the trash it is still used, until the trash is emptied).
  QString Outcome(int64_t files, int64_t freed) const {
    return (how == Removal::Trash
                ? QCoreApplication::translate("TMainForm", "%1 in den Papierkorb verschoben (%2)")
                : QCoreApplication::translate("TMainForm", "%1 gelöscht, %2 frei"))
        .arg(FilesText(files), FormatSize(freed));
  }
  Removal how;
  QString done;     // "... werden?" and "... konnte nicht ... werden."
  QString command;  // what the ticked-files command does
};

// What a command on a folder copy could not do, a line per path, each with why.
void AddFailures(const RemovalPlan::FolderOutcome& outcome, FailureReport& failed) {
  for (const auto& [path, why] : outcome.refused)
    failed.lines.push_back({DisplayText(path), ReasonText(why)});
}

void AddFailure(const Fi& file, const Refusal& why, FailureReport& failed) {
  failed.lines.push_back({DisplayText(file.Path()), ReasonText(why)});
}

// The ticked files, named below a command's question.
QString WithTicked(const QString& question, const TScanObject& scan) {
  return question + QStringLiteral("\r\n\r\n") + TMainForm::TickedText(scan.Ticked());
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
  const DeleteWords words(forms_.Settings->UseTrash);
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
  const int64_t before = scanObject_->SumSizes(nkDuplicate);
  tree_.RemoveNode(node);
  const int64_t freed = before - scanObject_->SumSizes(nkDuplicate);
  scanObject_->RemoveEmptyGroups();
  StatusbarFill();
  StatusbarTell(words.Outcome(1, freed));
}

void TMainForm::DeleteSelectedClick() {
  const DeleteWords words(forms_.Settings->UseTrash);
  const QString caption = tr(DeleteCaption);
  if (MsgBox(WithTicked(tr("Diese Funktion %1.   \r\nSollen alle markierten Dateien %2 werden?")
                            .arg(words.command, words.done),
                        *scanObject_),
             caption, Question) != IDYES)
    return;
  RemovalPlan plan(*scanObject_, RemovalPlan::Ticked(*scanObject_));
  RemovalPlan::LastCopies last;
  {
    CommandProgress progress(this, ListView, caption, 0);
    last = plan.GroupsWithoutCopy([&] { progress.Tick(); });
    if (progress.Cancelled())
      return;  // nothing done yet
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
             caption, LastCopyQuestion) == IDYES;

  FailureReport failed;
  failed.caption = caption;
  failed.head = tr("Folgende Dateien konnten nicht %1 werden:").arg(words.done);
  // The list of deleting is the specified one, paths only; the trash says why.
  failed.reasonsInList = words.how == Removal::Trash;
  const int64_t before = scanObject_->SumSizes(nkDuplicate);
  int64_t done = 0, freed = 0;
  PNodeArray rows;
  {
    UpdateBracket bracket(tree_);
    CommandProgress progress(this, ListView, caption, scanObject_->Ticked().files);
    // Folder copies first, file by file, each file row going with its file.
    scanObject_->CollectNodes(rows, nkFolderCopy);
    for (PNode row : rows) {
      if (!progress.Tick())
        break;
      if (tree_.GetCheckState(row) != csCheckedNormal)
        continue;
      const RemovalPlan::FolderOutcome outcome = plan.RemoveFolder(row, words.how);
      for (const Fi& file : outcome.done)
        if (const PNode fileRow = plan.RowOf(file); fileRow != NoNode)
          tree_.RemoveNode(fileRow);
      done += int64_t(outcome.done.size());
      AddFailures(outcome, failed);
      if (outcome.gone || outcome.emptied)
        tree_.RemoveNode(row);
    }
    // Deleting a row removes no other duplicate row, so the snapshot stays valid.
    scanObject_->CollectNodes(rows, nkDuplicate);
    for (PNode n : rows) {
      if (progress.Cancelled())
        break;
      if (tree_.GetCheckState(n) != csCheckedNormal)
        continue;
      const bool lastCopy = last.groups.count(tree_.ParentOf(n)) > 0;
      if (lastCopy && !deleteLastCopies)
        continue;  // stays ticked, as the user chose
      Refusal reason;
      if (plan.Remove(n, words.how, lastCopy, reason)) {
        tree_.RemoveNode(n);
        ++done;
      } else {
        AddFailure(*tree_.NodeData(n), reason, failed);
      }
      progress.Step();
    }
    // Before the groups of one member go: their last file is not freed.
    freed = before - scanObject_->SumSizes(nkDuplicate);
    // Once after the loop instead of after every deletion: the same tree in the end, but
    // not the whole tree walked once per deleted file.
    scanObject_->RemoveEmptyGroups();
  }
  StatusbarFill();
  failed.outcome = words.Outcome(done, freed);
  StatusbarTell(failed.outcome);
  if (!failed.lines.empty())
    Desktop().ShowFailures(failed);
}

// One of the commands that keep the rows: what it is called, asks and says.
struct TickedCommand {
  QString caption, question, failureHead;
  // "12 Dateien ..., 30,00 MB frei" from the count and the storage freed.
  std::function<QString(int64_t files, int64_t freed)> outcome;
  std::function<bool(RemovalPlan& plan, PNode file, Refusal& why)> step;
  std::function<RemovalPlan::FolderOutcome(RemovalPlan& plan, PNode row)> folderStep;
};

void TMainForm::forEachTicked(const TickedCommand& command) {
  if (MsgBox(WithTicked(command.question, *scanObject_), command.caption, Question) != IDYES)
    return;
  RemovalPlan plan(*scanObject_, RemovalPlan::Ticked(*scanObject_));
  FailureReport failed;
  failed.caption = command.caption;
  failed.head = command.failureHead;
  const int64_t before = scanObject_->SumSizes(nkDuplicate);
  int64_t done = 0;
  PNodeArray groups;
  {
    CommandProgress progress(this, ListView, command.caption, scanObject_->Ticked().files);
    scanObject_->CollectNodes(groups, nkFolderCopy);
    for (PNode row : groups) {
      if (!progress.Tick())
        break;
      if (tree_.GetCheckState(row) != csCheckedNormal)
        continue;
      const RemovalPlan::FolderOutcome outcome = command.folderStep(plan, row);
      done += int64_t(outcome.done.size());
      AddFailures(outcome, failed);
      if (outcome.refused.empty())
        tree_.SetCheckState(row, csUncheckedNormal);
    }
    scanObject_->CollectNodes(groups, nkGroup);
    for (PNode g : groups)
      for (PNode n = tree_.FirstChildOf(g); n != NoNode && !progress.Cancelled();
           n = tree_.NextSiblingOf(n)) {
        if (tree_.GetCheckState(n) != csCheckedNormal)
          continue;
        Refusal reason;
        if (command.step(plan, n, reason)) {
          tree_.SetCheckState(n, csUncheckedNormal);  // its work is done
          ++done;
        } else {
          AddFailure(*tree_.NodeData(n), reason, failed);
        }
        progress.Step();
      }
  }
  ListView->Repaint();
  StatusbarFill();  // linked names and shared blocks take their space once
  failed.outcome = command.outcome(done, before - scanObject_->SumSizes(nkDuplicate));
  StatusbarTell(failed.outcome);
  if (!failed.lines.empty())
    Desktop().ShowFailures(failed);
}

void TMainForm::ReplaceWithLinksClick() {
  forEachTicked(
      {tr("Durch harte Verknüpfungen ersetzen"),
       tr("Diese Funktion ersetzt alle mit einem Häkchen versehenen Dateien durch "
          "harte Verknüpfungen zu einer unveränderten Kopie.   \r\n"
          "Sollen alle markierten Dateien ersetzt werden?"),
       tr("Folgende Dateien konnten nicht durch harte Verknüpfungen ersetzt werden:"),
       [](int64_t files, int64_t freed) {
         return tr("%1 durch Verknüpfungen ersetzt, %2 frei")
             .arg(FilesText(files), FormatSize(freed));
       },
       [](RemovalPlan& plan, PNode copy, Refusal& why) { return plan.Link(copy, why); },
       [](RemovalPlan& plan, PNode row) { return plan.LinkFolder(row); }});
}

void TMainForm::ShareStorageClick() {
  forEachTicked(
      {tr("Speicher gemeinsam nutzen (Reflink)"),
       tr("Die markierten Dateien bleiben erhalten, teilen aber ihren Speicher mit "
          "einer unveränderten Kopie. Das können nur manche Dateisysteme, etwa Btrfs "
          "und XFS.   \r\n"
          "Sollen alle markierten Dateien ihren Speicher teilen?"),
       tr("Folgende Dateien konnten ihren Speicher nicht mit einer Kopie teilen:"),
       [](int64_t files, int64_t freed) {
         return (files == 1 ? tr("1 Datei teilt jetzt Speicher, %2 frei")
                            : tr("%1 teilen jetzt Speicher, %2 frei").arg(FilesText(files)))
             .arg(FormatSize(freed));
       },
       [](RemovalPlan& plan, PNode copy, Refusal& why) { return plan.Share(copy, why); },
       [](RemovalPlan& plan, PNode row) { return plan.ShareFolder(row); }});
}
