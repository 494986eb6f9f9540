// SPDX-License-Identifier: GPL-3.0-or-later
// How the result list shows the result tree: cell texts by node kind, row colours from
// the options' swatches, icons, the order of rows, header clicks, and what a double
// click or Enter does. The list itself keeps no text.
#pragma once

#include "engine/ResultTree.h"
#include "platform/ResultTreeModel.h"
#include "windows/Forms.h"

#include <functional>
#include <vector>

class DistinctStorage;
class TreeList;
class TScanObject;
enum class SameStorage;

// "1 Datei", "12 Dateien": a folder copy's files, the ticked ones, the ones a command did.
QString FilesText(int64_t files);

class TResultListView : public TreeListCallbacks {
public:
  TResultListView(ResultTree& tree, TreeList& list, TScanObject& scan, TForms& forms);

  QString GetText(PNode node, int column) override { return ListViewGetText(node, column); }
  std::optional<QColor> PaintText(PNode node, int column) override {
    return ListViewPaintText(node, column);
  }
  int GetImageIndex(PNode node, int column) override { return ListViewGetImageIndex(node, column); }
  int GetOverlays(PNode node, int column) override;
  QString GetHint(PNode node, int column) override;
  // The row is one name of a file that another member of its group names too (a hard
  // link), so it takes no space of its own.
  bool LinkedToAnother(PNode node) const;
  // The row's file shares blocks with other files (a reflink), as last asked.
  bool SharesBlocks(PNode node) const;
  // A member of the row's group that may be the row's own file seen another way (through an
  // overlay, or a network or FUSE mount of this machine), with how; NoNode when none.
  PNode SeenTwiceAs(PNode node, DistinctStorage& storage, SameStorage& how) const;

  QString ListViewGetText(PNode node, int column) const;
  // The colour of the row's text, or none for the list's normal colour.
  std::optional<QColor> ListViewPaintText(PNode node, int column) const;
  int ListViewGetImageIndex(PNode node, int column);
  int ListViewCompareNodes(PNode node1, PNode node2, int column) const;
  void ListViewHeaderClick(int column);
  // The icon cache of a node starts empty.
  void ListViewInitNode(PNode node);
  void ListViewDblClick();
  void ListViewKeyPress(int key);

  // Opens the focused file (the main window's command).
  std::function<void()> FileOpenClick;

private:
  ResultTree& tree_;
  TreeList& list_;
  TScanObject& scan_;
  TForms& forms_;
  // Each row's icon by node, -1 until looked up; kept here rather than in the records,
  // of which a search holds millions, most never shown.
  std::vector<int> icons_;
};
