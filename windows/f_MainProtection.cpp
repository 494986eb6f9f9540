// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands that protect a folder's files from ticks and deletion, and
// lift that protection again.
#include "windows/f_Main.h"

#include "platform/MyShell.h"
#include "platform/TreeList.h"
#include "windows/MySettings.h"
#include "windows/Options.h"

void TMainForm::ProtectFolderClick() {
  const PNode node = ListView->FocusedNode();
  if (tree_.GetNodeKind(node) == nkDuplicate)
    ProtectFolder(*forms_.Settings, protected_, std::string(tree_.NodeData(node)->Dir.view()));
}

void TMainForm::UnprotectClick() {
  const PNode node = ListView->FocusedNode();
  if (tree_.GetNodeKind(node) != nkDuplicate)
    return;
  // A copy: Remove changes the list the text lives in.
  const std::string folder = scanObject_->ProtectedBy(node);
  if (folder.empty())
    return;
  // The folder may lie far above the row: the user sees which one is meant.
  if (MsgBox(tr("Soll der Schutz des Verzeichnisses \"%1\" aufgehoben werden?\r\n"
                "Die Dateien darin und in allen Verzeichnissen darunter können dann "
                "wieder markiert und gelöscht werden.")
                 .arg(DisplayText(folder)),
             tr("Schutz aufheben"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;
  protected_.Remove(folder);
}

void TMainForm::ProtectionChanged() {
  scanObject_->ProtectRows();
  ListView->Repaint();
}
