// Result list behaviour.
#include "results/ResultListView.h"

#include "engine/NodeCompare.h"

// A node with no record shows an empty cell in every column.
QString TResultListView::ListViewGetText(PNode node, int column) const {
  const Fi* fi = tree_.NodeData(node);
  if (!fi)
    return {};
  // Group rows fill only the name column: a plain group shows its child count after "Dateien: ", a
  // denied group its own name.
  switch (tree_.GetNodeKind(node)) {
  case nkGroup:
    return column == colName ? QStringLiteral("Dateien: ") + FormatCount(tree_.ChildCount(node))
                             : QString();
  case nkDeniedGroup:
    return column == colName ? DisplayText(fi->Name.view()) : QString();
  default:
    break;
  }
  switch (column) {
  case colName:
    return DisplayText(fi->Name.view());
  case colSize:
    return FormatSize(fi->Size);
  case colType:
    return DisplayText(fi->Ext());
  case colCreated:
    return FormatStamp(fi->Created);
  case colModified:
    return FormatStamp(fi->Modified);
  case colDir:
    return DisplayText(fi->Dir.view());
  // A column outside the known ones stays empty.
  default:
    return {};
  }
}

void TResultListView::ListViewInitNode(PNode node) {
  // Nodes without a record are skipped.
  if (Fi* fi = tree_.NodeData(node))
    fi->ImageIndex = -1;
}
