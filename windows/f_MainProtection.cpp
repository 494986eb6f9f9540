// The main window's commands that protect a folder's files from ticks and deletion, and
// lift that protection again.
#include "windows/f_Main.h"

#include "platform/TreeList.h"

void TMainForm::ProtectFolderClick() {
  const PNode node = ListView->FocusedNode();
  if (tree_.GetNodeKind(node) == nkDuplicate)
    protected_.Add(std::string(tree_.NodeData(node)->Dir.view()));
}

void TMainForm::UnprotectClick() {
  const PNode node = ListView->FocusedNode();
  if (tree_.GetNodeKind(node) != nkDuplicate)
    return;
  // A copy: Remove changes the list the text lives in.
  const std::string folder = scanObject_->ProtectedBy(node);
  protected_.Remove(folder);
}

void TMainForm::ProtectionChanged() {
  scanObject_->ProtectRows();
  ListView->Repaint();
}
