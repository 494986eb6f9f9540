// How the result list shows the result tree: cell texts by node kind, and the
// notifications of nodes that the list initialises.
#pragma once

#include "engine/ResultTree.h"
#include "platform/ResultTreeModel.h"

class TResultListView : public TreeListCallbacks {
public:
  explicit TResultListView(ResultTree& tree) : tree_(tree) {}

  QString GetText(PNode node, int column) override { return ListViewGetText(node, column); }

  QString ListViewGetText(PNode node, int column) const;
  // The icon cache of a node starts empty.
  void ListViewInitNode(PNode node);

private:
  ResultTree& tree_;
};
