// SPDX-License-Identifier: GPL-3.0-or-later
// Sorting the result list by real clicks on its header: the members of a group follow the
// clicked column, each click reverses the direction, the arrow moves to the clicked column,
// and a column dragged to another place still sorts by its own contents.
#include "../support/TempTree.h"
#include "UserSession.h"
#include "platform/TreeList.h"
#include "windows/f_Main.h"

#include <gtest/gtest.h>
#include <QHeaderView>
#include <QIcon>

namespace {

// The members of the first group in list order, each as "column 0 | column 5".
QStringList FirstGroup(UserSession& s) {
  return s.Gui([&] {
    const ResultTree& t = s.Main()->Tree();
    ResultTreeModel& m = s.Main()->ListView->Model();
    QStringList rows;
    for (PNode n = t.FirstChildOf(t.FirstNode()); n != NoNode; n = t.NextSiblingOf(n))
      rows << m.IndexOf(n, 0).data().toString() + " | " +
                  m.IndexOf(n, 5).data().toString().section(u'/', -2, -2);
    return rows;
  });
}

// The columns whose title shows a sort arrow.
QList<int> Arrows(UserSession& s) {
  return s.Gui([&] {
    QList<int> columns;
    ResultTreeModel& m = s.Main()->ListView->Model();
    for (int c = 0; c < m.columnCount(); ++c)
      if (!m.headerData(c, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().isNull())
        columns << c;
    return columns;
  });
}

TEST(UserSort, HeaderClicksSortAndMovedColumnsSortByTheirOwnContents) {
  TempTree tree;
  tree.File("b/mitte.txt", "gleich");
  tree.File("c/anfang.txt", "gleich");
  tree.File("a/zuletzt.txt", "gleich");

  UserSession s;
  s.Run([&] {
    s.SearchFolder(tree.Root());
    s.FocusMain();
    EXPECT_EQ(Arrows(s), QList<int>{1});

    // The first click after a search sorts descending, the next one ascending.
    s.ClickAt(s.AtHeader(0));
    EXPECT_TRUE(s.WaitFor([&] { return FirstGroup(s).value(0).startsWith("zuletzt"); }))
        << FirstGroup(s).join(", ").toStdString();
    EXPECT_EQ(FirstGroup(s), (QStringList{"zuletzt.txt | a", "mitte.txt | b", "anfang.txt | c"}));
    EXPECT_EQ(Arrows(s), QList<int>{0});
    s.Shot(s.Main(), "sorted-by-name.png");
    s.ClickAt(s.AtHeader(0));
    EXPECT_TRUE(s.WaitFor([&] { return FirstGroup(s).value(0).startsWith("anfang"); }))
        << FirstGroup(s).join(", ").toStdString();

    // "Verzeichnis" dragged in front of "Name" keeps sorting by folder.
    QHeaderView* header = s.Main()->ListView->header();
    s.DragAt(s.AtHeader(5), s.AtHeader(0) - QPoint(100, 0));
    ASSERT_TRUE(s.WaitFor([&] { return header->visualIndex(5) == 0; }))
        << "the column was not moved";
    s.ClickAt(s.AtHeader(5));
    EXPECT_TRUE(s.WaitFor([&] { return FirstGroup(s).value(0).endsWith("| c"); }))
        << FirstGroup(s).join(", ").toStdString();
    EXPECT_EQ(FirstGroup(s), (QStringList{"anfang.txt | c", "mitte.txt | b", "zuletzt.txt | a"}));
    EXPECT_EQ(Arrows(s), QList<int>{5});
    s.ClickAt(s.AtHeader(5));
    EXPECT_TRUE(s.WaitFor([&] { return FirstGroup(s).value(0).endsWith("| a"); }))
        << FirstGroup(s).join(", ").toStdString();
    s.Shot(s.Main(), "sorted-by-folder.png");
    EXPECT_TRUE(s.CloseProgram());
  });
}

}  // namespace
