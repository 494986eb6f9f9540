// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands that keep a result for another day and bring it back.
#include "windows/f_Main.h"

#include "platform/FileReasons.h"
#include "platform/MyShell.h"
#include "platform/ResultFile.h"
#include "platform/TreeList.h"
#include "windows/FileReasonTexts.h"
#include "windows/f_Status.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>

#include <cerrno>
#include <memory>

namespace {

const char* const SaveCaption = QT_TRANSLATE_NOOP("TMainForm", "Ergebnisse speichern");
const char* const OpenCaption = QT_TRANSLATE_NOOP("TMainForm", "Ergebnisse öffnen");

QString ReadErrorText(const ResultFileContents& file, const QString& shown) {
  switch (file.Error) {
  case ResultFileError::NotAResult:
    return QCoreApplication::translate("TMainForm",
                                       "Die Datei „%1“ ist kein gespeichertes Tavinor-Ergebnis.")
        .arg(shown);
  case ResultFileError::OtherVersion:
    return QCoreApplication::translate(
               "TMainForm",
               "Die Datei „%1“ wurde von einer anderen Version von Tavinor gespeichert.")
        .arg(shown);
  case ResultFileError::Damaged:
    return QCoreApplication::translate(
               "TMainForm", "Die Datei „%1“ ist beschädigt und kann nicht geöffnet werden.")
        .arg(shown);
  case ResultFileError::NotSealed:
    return QCoreApplication::translate(
               "TMainForm",
               "Die Datei „%1“ wurde nicht von Ihnen mit Tavinor gespeichert oder "
               "seither verändert. Ihre Gruppen gelten nicht als Kopien; suchen Sie die "
               "Dateien erneut.")
        .arg(shown);
  case ResultFileError::Unreadable:
  case ResultFileError::None:
    break;
  }
  switch (file.SystemError) {
  case ENOENT:
    return QCoreApplication::translate("TMainForm", "Die Datei „%1“ gibt es nicht.").arg(shown);
  case EACCES:
  case EPERM:
    return QCoreApplication::translate("TMainForm", "Keine Leseberechtigung für die Datei „%1“.")
        .arg(shown);
  default:
    return QCoreApplication::translate("TMainForm", "Die Datei „%1“ kann nicht gelesen werden.")
        .arg(shown);
  }
}

// Why a save failed. A name that is missing can only be the folder's.
QString SaveErrorText(int error) {
  if (error == ENOENT)
    return QCoreApplication::translate("TMainForm", "das Verzeichnis gibt es nicht");
  return ReasonText(ReasonFor(error, -1, std::string()));
}

QString ChangedText(int64_t changed) {
  if (changed == 1)
    return QCoreApplication::translate(
        "TMainForm", "1 Datei hat sich seit dem Speichern verändert und wurde entfernt.");
  return QCoreApplication::translate(
             "TMainForm", "%1 Dateien haben sich seit dem Speichern verändert und wurden entfernt.")
      .arg(FormatCount(changed));
}

}  // namespace

QFileDialog* TMainForm::resultsDialog(bool save) {
  if (!ResultsDialog) {
    ResultsDialog = new QFileDialog(this);
    ResultsDialog->setObjectName(QStringLiteral("ResultsDialog"));
    ResultsDialog->setNameFilter(tr("Tavinor-Ergebnisse (*.tavinor)"));
    ResultsDialog->setDefaultSuffix(QStringLiteral("tavinor"));
    ResultsDialog->setDirectory(QDir::homePath());
    ResultsDialog->setSizeGripEnabled(true);
    // Above the progress window, which stays on top after a search.
    ResultsDialog->setWindowFlag(Qt::WindowStaysOnTopHint);
  }
  ResultsDialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  ResultsDialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  ResultsDialog->setWindowTitle(save ? tr("Ergebnisse speichern...") : tr("Ergebnisse öffnen..."));
  // The result of this run is proposed, in its folder; the first save proposes a name.
  if (!resultsName_.isEmpty())
    ResultsDialog->selectFile(resultsName_);
  else
    ResultsDialog->selectFile(save ? QStringLiteral("Ergebnisse.tavinor") : QString());
  return ResultsDialog;
}

void TMainForm::SaveResultsClick() {
  if (tree_.FirstNode() == NoNode)
    return;
  QFileDialog* dialog = resultsDialog(true);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
    return;
  SaveResults(PathBytes(dialog->selectedFiles().constFirst()));
}

void TMainForm::OpenResultsClick() {
  QFileDialog* dialog = resultsDialog(false);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
    return;
  OpenResults(PathBytes(dialog->selectedFiles().constFirst()));
}

bool TMainForm::SaveResults(const std::string& path) {
  QApplication::setOverrideCursor(Qt::BusyCursor);
  const int error = WriteResultFile(path, scanObject_->ResultToSave());
  QApplication::restoreOverrideCursor();
  if (error != 0) {
    MsgBox(tr("Die Ergebnisse konnten nicht in „%1“ gespeichert werden: %2.")
               .arg(DisplayText(path), SaveErrorText(error)),
           tr(SaveCaption), MB_ICONERROR);
    return false;
  }
  resultsName_ = PathText(path);
  return true;
}

void TMainForm::OpenResults(const std::string& path) {
  TScanObject& scan = *scanObject_;
  if (!scan.Stopped)
    return;
  // The list stays as it is, and usable for nothing, until the file is read and its files
  // proven. Both wait on helper threads: the file or its files may lie on a server that does
  // not answer, and ending the program then ends the wait.
  const QString counted = StatusPanel0->text(), size = StatusPanel1->text();
  StatusPanel0->setText(tr("Prüfe Dateien..."));
  StatusPanel1->clear();
  setEnabled(false);
  QApplication::setOverrideCursor(Qt::BusyCursor);
  const auto file = std::make_shared<ResultFileContents>();
  const bool read = scan.AwaitHelper([file, path] { *file = ReadResultFile(path); });
  const int64_t changed =
      read && file->Error == ResultFileError::None ? scan.ShowSaved(std::move(file->Result)) : -1;
  QApplication::restoreOverrideCursor();
  setEnabled(true);
  if (changed < 0) {
    StatusPanel0->setText(counted);
    StatusPanel1->setText(size);
    if (read && file->Error != ResultFileError::None)
      MsgBox(ReadErrorText(*file, DisplayText(path)), tr(OpenCaption), MB_ICONERROR);
    return;
  }
  resultsName_ = PathText(path);
  // The progress window tells of the search whose list this one replaces.
  if (forms_.StatusForm && forms_.StatusForm->isVisible())
    forms_.StatusForm->CloseClick();
  ListView->setFocus();
  if (changed > 0)
    MsgBox(ChangedText(changed), tr(OpenCaption), MB_OK | MB_ICONINFORMATION);
}
