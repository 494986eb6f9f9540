// SPDX-License-Identifier: GPL-3.0-or-later
// Result list behaviour.
#include "windows/ResultListView.h"

#include "engine/MyScanObject.h"
#include "engine/NodeCompare.h"
#include "platform/DistinctStorage.h"
#include "platform/MyShell.h"
#include "platform/TreeList.h"
#include "windows/Options.h"

#include <QCoreApplication>
#include <QHeaderView>

// Only exactly 1 takes the singular text. Zero, every other count and a negative one take the
// plural form, with the count as FormatCount writes it.
QString FilesText(int64_t files) {
  return files == 1 ? QCoreApplication::translate("TResultListView", "1 Datei")
                    : QCoreApplication::translate("TResultListView", "%1 Dateien")
                          .arg(FormatCount(files));
}

TResultListView::TResultListView(ResultTree& tree, TreeList& list, TScanObject& scan, TForms& forms)
    : tree_(tree), list_(list), scan_(scan), forms_(forms) {}

// Header kinds fill only some columns and return early. A folder copy overrides two columns and
// falls through to the shared switch for the rest. Every other kind takes its texts straight from
// the file record. A node without a record gives an empty text in every column.
QString TResultListView::ListViewGetText(PNode node, int column) const {
  const Fi* fi = tree_.NodeData(node);
  if (!fi)
    return {};
  switch (tree_.GetNodeKind(node)) {
  // A group header shows its member count in the name column only; a group of 3 rows reads
  // "Dateien: " followed by 3.
  case nkGroup:
    return column == colName ? QCoreApplication::translate("TResultListView", "Dateien: ") +
                                   FormatCount(tree_.ChildCount(node))
                             : QString();
  case nkDeniedGroup:
    // The engine names the header in German, as saved results keep it.
    return column == colName ? QCoreApplication::translate("TResultListView", "Zugriff verweigert.")
                             : QString();
  // A folder group shows the count of its folder rows in the name column and its own record's size
  // in the size column. Its other columns stay empty.
  case nkFolderGroup:
    if (column == colName)
      return QCoreApplication::translate("TResultListView", "Gleiche Verzeichnisse: ") +
             FormatCount(tree_.ChildCount(node));
    return column == colSize ? FormatSize(fi->Size) : QString();
  // A folder copy's type column holds its file count, taken from the scan's folder table through
  // the row's folder index. Its created column stays blank, and the remaining columns come from
  // the shared switch below.
  case nkFolderCopy:
    if (column == colType)
      return FilesText(scan_.Folders().FilesIn(scan_.FolderOfRow(node)));
    if (column == colCreated)
      return {};
    break;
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
  default:
    return {};
  }
}

// There is no colour without settings, and none for the first selected row, which keeps the list's
// normal text colour. Each other colour is what the kind's swatch gives for the list's palette.
std::optional<QColor> TResultListView::ListViewPaintText(PNode node, int) const {
  const Options* options = forms_.Settings;
  if (!options || node == list_.FirstSelected())
    return std::nullopt;
  const QPalette& palette = list_.palette();
  switch (tree_.GetNodeKind(node)) {
  case nkDenied:
    return options->Denied.InUse(palette);
  case nkDuplicate:
  case nkFolderCopy:
    return options->Duplicate.InUse(palette);
  case nkGroup:
  case nkDeniedGroup:
  case nkFolderGroup:
    return options->Group.InUse(palette);
  default:
    return std::nullopt;
  }
}

// Only the name column of a node with a record gets an icon. icons_ grows on demand up to the
// node's index, with new slots at -1, so its size follows the highest node asked for rather than
// the number of nodes.
int TResultListView::ListViewGetImageIndex(PNode node, int column) {
  Fi* fi = tree_.NodeData(node);
  if (column != colName || !fi)
    return -1;
  if (icons_.size() <= node)
    icons_.resize(size_t(node) + 1, -1);
  // The reference stays valid because nothing resizes icons_ before the return. Once set, the icon
  // is reused until ListViewInitNode resets it. Folder groups take the folder-copies icon, the
  // other headers take the icon of WindowsDir, and files take the system icon of their own path.
  int& icon = icons_[node];
  if (icon == -1) {
    const NodeKind kind = tree_.GetNodeKind(node);
    icon = kind == nkFolderGroup ? FolderCopiesIconIndex()
           : kind == nkGroup || kind == nkDeniedGroup ? SystemIconIndex(WindowsDir())
                                                       : SystemIconIndex(fi->Path());
  }
  return icon;
}

// A folder copy counts only when it has linked files and all of its files are linked: 4 of 4 gives
// true, 3 of 4 gives false, and 0 of 0 gives false. A duplicate counts when another member of its
// group has the same nonzero inode on the same device. Inode 0 never matches.
bool TResultListView::LinkedToAnother(PNode node) const {
  const Fi* fi = tree_.NodeData(node);
  if (tree_.GetNodeKind(node) == nkFolderCopy) {
    const uint32_t folder = scan_.FolderOfRow(node);
    return scan_.Folders().LinkedIn(folder) > 0 &&
           scan_.Folders().LinkedIn(folder) == scan_.Folders().FilesIn(folder);
  }
  if (!fi || tree_.GetNodeKind(node) != nkDuplicate || fi->Inode == 0)
    return false;
  // Walks every member of the row's group and skips the row itself. Inode and device must both
  // match, as inode numbers repeat across file systems.
  for (PNode n = tree_.FirstChildOf(tree_.ParentOf(node)); n != NoNode; n = tree_.NextSiblingOf(n))
    if (n != node && tree_.NodeData(n)->Inode == fi->Inode &&
        tree_.NodeData(n)->Dir.Device() == fi->Dir.Device())
      return true;
  return false;
}

// Only duplicate rows are asked about; the answer is whatever the scan holds for the record.
bool TResultListView::SharesBlocks(PNode node) const {
  const Fi* fi = tree_.NodeData(node);
  return fi && tree_.GetNodeKind(node) == nkDuplicate && scan_.SharesBlocks(*fi);
}

// Returns the first other duplicate in the group that the storage compares as Overlay or
// ThisMachine, with how set to that result. When none is found, how holds the last comparison
// made, or its old value if none was made. Callers must check the returned node before reading
// how.
PNode TResultListView::SeenTwiceAs(PNode node, DistinctStorage& storage, SameStorage& how) const {
  const Fi* fi = tree_.NodeData(node);
  if (!fi || tree_.GetNodeKind(node) != nkDuplicate)
    return NoNode;
  // When the row is on plain storage, plain siblings are skipped without comparing. A pair is
  // compared only when at least one side is not plain.
  const bool plain = storage.OnPlainStorage(*fi);
  for (PNode n = tree_.FirstChildOf(tree_.ParentOf(node)); n != NoNode;
       n = tree_.NextSiblingOf(n)) {
    if (n == node || tree_.GetNodeKind(n) != nkDuplicate ||
        (plain && storage.OnPlainStorage(*tree_.NodeData(n))))
      continue;
    how = storage.Compare(*fi, *tree_.NodeData(n));
    if (how == SameStorage::Overlay || how == SameStorage::ThisMachine)
      return n;
  }
  return NoNode;
}

// The marks combine with bitwise or, so one name cell can carry the link, shared and lock overlays
// at once. Other columns carry none. The lock shows whenever ProtectedBy names a folder.
int TResultListView::GetOverlays(PNode node, int column) {
  if (column != colName)
    return NoOverlay;
  return (LinkedToAnother(node) ? LinkOverlay : NoOverlay) |
         (SharesBlocks(node) ? SharedOverlay : NoOverlay) |
         (scan_.ProtectedBy(node).empty() ? NoOverlay : LockOverlay);
}

// Builds the tooltip one line at a time, in this order: raw bytes of escaped texts, the protecting
// folder, a hard link note by node kind, shared blocks, then the seen-twice note. The lines are
// joined with newlines, so a node with none gets an empty hint.
QString TResultListView::GetHint(PNode node, int column) {
  QStringList lines;
  // A name shown with escapes: its exact bytes.
  if (const Fi* fi = tree_.NodeData(node); fi && tree_.GetNodeKind(node) != nkGroup) {
    if (column == colName && NeedsEscapes(fi->Name.view()))
      lines << QCoreApplication::translate("TResultListView", "Name (Bytes): ") +
                   ByteList(fi->Name.view());
    if (column == colDir && NeedsEscapes(fi->Dir.view()))
      lines << QCoreApplication::translate("TResultListView", "Verzeichnis (Bytes): ") +
                   ByteList(fi->Dir.view());
  }
  if (const std::string& folder = scan_.ProtectedBy(node); !folder.empty())
    lines << QCoreApplication::translate("TResultListView", "Geschützt: ") + DisplayText(folder);
  // A folder group gets its hard link note once, as soon as any of its folder rows has linked
  // files.
  if (tree_.GetNodeKind(node) == nkFolderGroup) {
    for (PNode m = tree_.FirstChildOf(node); m != NoNode; m = tree_.NextSiblingOf(m))
      if (scan_.Folders().LinkedIn(scan_.FolderOfRow(m)) > 0) {
        lines << QCoreApplication::translate(
            "TResultListView",
            "Manche Dateien dieser Verzeichnisse sind harte Verknüpfungen zueinander: Sie "
            "belegen keinen zusätzlichen Speicherplatz.");
        break;
      }
  } else if (tree_.GetNodeKind(node) == nkFolderCopy) {
    const uint32_t folder = scan_.FolderOfRow(node);
    if (const int64_t linked = scan_.Folders().LinkedIn(folder); linked > 0)
      lines << QCoreApplication::translate("TResultListView",
                                           "Harte Verknüpfungen: %1 von %2 Dateien belegen "
                                           "keinen zusätzlichen Speicherplatz")
                   .arg(FormatCount(linked), FormatCount(scan_.Folders().FilesIn(folder)));
  } else if (LinkedToAnother(node)) {
    lines << QCoreApplication::translate(
        "TResultListView", "Harte Verknüpfung: belegt keinen zusätzlichen Speicherplatz");
  }
  if (SharesBlocks(node))
    lines << QCoreApplication::translate("TResultListView",
                                         "Teilt seinen Speicher mit anderen Dateien");
  // The storage lookup is made afresh for each hint. A group gets one note when any member off
  // plain storage has a seen-twice partner. A single row names its partner's path, with the
  // wording chosen by how the partner was seen.
  DistinctStorage storage = DistinctStorage::OfThisProcess();
  SameStorage how = SameStorage::No;
  if (tree_.GetNodeKind(node) == nkGroup) {
    for (PNode n = tree_.FirstChildOf(node); n != NoNode; n = tree_.NextSiblingOf(n))
      if (!storage.OnPlainStorage(*tree_.NodeData(n)) && SeenTwiceAs(n, storage, how) != NoNode) {
        lines << QCoreApplication::translate(
            "TResultListView",
            "Manche Dateien dieser Gruppe sind womöglich dieselbe Datei, auf "
            "anderem Weg gesehen: Sie zählen nicht als Kopien.");
        break;
      }
  } else if (const PNode other = SeenTwiceAs(node, storage, how); other != NoNode) {
    lines << (how == SameStorage::Overlay
                  ? QCoreApplication::translate(
                        "TResultListView",
                        "Womöglich dieselbe Datei wie \"%1\", durch ein Overlay "
                        "gesehen: keine zweite Kopie")
                  : QCoreApplication::translate(
                        "TResultListView",
                        "Womöglich dieselbe Datei wie \"%1\", über eine Netzwerk- "
                        "oder FUSE-Freigabe gesehen: keine zweite Kopie"))
                 .arg(DisplayText(tree_.NodeData(other)->Path()));
  }
  return lines.join(u'\n');
}

// A pair where either node lacks a record compares as equal (0).
int TResultListView::ListViewCompareNodes(PNode node1, PNode node2, int column) const {
  const Fi* a = tree_.NodeData(node1);
  const Fi* b = tree_.NodeData(node2);
  return a && b ? CompareColumns(*a, *b, column) : 0;
}

void TResultListView::ListViewHeaderClick(int column) {
  // The direction flips on every click, also one that hits no column.
  HeaderState& h = tree_.Header;
  // The direction is flipped before sorting, so SortBy gets the new direction. A negative column
  // flips the direction without sorting. The header viewport is repainted afterwards.
  h.Direction = h.Direction == SortDirection::Ascending ? SortDirection::Descending
                                                        : SortDirection::Ascending;
  if (column >= 0)
    scan_.SortBy(column, h.Direction);
  list_.header()->viewport()->update();
}

// A reused node's cached icon is set back to -1 so that the next paint looks it up again. Nodes
// beyond the cache need nothing, since the cache fills new slots with -1 when it grows.
void TResultListView::ListViewInitNode(PNode node) {
  if (node < icons_.size())
    icons_[node] = -1;
}

// Only a focused duplicate row opens anything, and only once FileOpenClick is set. Header and
// folder rows ignore double clicks.
void TResultListView::ListViewDblClick() {
  const PNode focused = list_.FocusedNode();
  if (focused != NoNode && tree_.GetNodeKind(focused) == nkDuplicate && FileOpenClick)
    FileOpenClick();
}

// Key code 13 is carriage return (Enter), which acts as a double click on the focused row.
void TResultListView::ListViewKeyPress(int key) {
  if (key == 13)
    ListViewDblClick();
}
