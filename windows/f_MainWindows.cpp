// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands that open further windows: the summary, the About window
// and the report's save dialog.
#include "windows/f_Main.h"

#include "platform/MyShell.h"
#include "windows/MyExport.h"
#include "windows/ShowFormLazy.h"
#include "windows/f_Sum.h"
#include "windows/f_Version.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

void TMainForm::SummaryClick() {
  // Shown and filled within the one click, so the window never appears with old figures.
  ShowFormLazy(SumForm, LazyShow, this)->Fill(*scanObject_);
}

void TMainForm::VersionClick() {
  ShowFormLazy(VersionForm, LazyShow, this);
}

void TMainForm::ExportClick() {
  if (tree_.FirstNode() == NoNode)
    return;
  if (!SaveDialog) {
    SaveDialog = new QFileDialog(this);
    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog->setFileMode(QFileDialog::AnyFile);
    SaveDialog->setNameFilter(QStringLiteral("HTML (*.html *.htm)"));
    SaveDialog->setDirectory(QDir::homePath());
    SaveDialog->setSizeGripEnabled(true);
    // Above the progress window, which stays on top after a search.
    SaveDialog->setWindowFlag(Qt::WindowStaysOnTopHint);
  }
  SaveDialog->setWindowTitle(tr("Exportieren..."));
  // The first export proposes "Report.html", later ones the previous report.
  SaveDialog->selectFile(exportName_.isEmpty() ? QStringLiteral("Report.html") : exportName_);
  if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty())
    return;
  QString name = SaveDialog->selectedFiles().constFirst();
  if (!HasReportExtension(name)) {
    name += QStringLiteral(".html");
    // The dialog only asked about the name as typed.
    if (QFileInfo::exists(name) &&
        MsgBox(tr("\"%1\" ist bereits vorhanden.\nSoll die Datei ersetzt werden?")
                   .arg(QFileInfo(name).fileName()),
               tr("Exportieren"), MB_YESNO | MB_ICONWARNING) != IDYES)
      return;
  }
  exportName_ = name;
  ExportReport(forms_, name);
}
