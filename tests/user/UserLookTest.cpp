// What the user sees, read off the screen: the toolbar's captions, the colours of the rows
// as painted for each kind, and no focus band over the current row.
#include "../support/TempTree.h"
#include "UserSession.h"
#include "platform/TreeList.h"
#include "windows/f_Main.h"
#include "windows/f_Status.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QAction>
#include <QImage>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>

namespace {

TEST(UserLook, ToolbarCaptionsAsShown) {
  UserSession s;
  s.Run([&] {
    const QStringList captions = s.Gui([&] {
      QStringList shown;
      for (QAction* a : s.Main()->Standard->actions())
        if (auto* b = qobject_cast<QToolButton*>(s.Main()->Standard->widgetForAction(a)))
          shown << b->text();
      return shown;
    });
    EXPECT_EQ(captions, (QStringList{"Suchen...", "Exportieren", "Öffnen", "Löschen",
                                     "Eigenschaften", "Version", "Beenden"}));
    EXPECT_TRUE(s.CloseProgram());
  });
}

// The picture of a cell as it is on the screen; the left skip pixels (an icon) left out.
QImage Cell(UserSession& s, PNode node, int column, int skip = 0) {
  TreeList* list = s.Main()->ListView;
  return s.Gui([&] {
    QRect cell = list->visualRect(list->Model().IndexOf(node, column)).adjusted(skip, 2, 0, -2);
    cell.moveTopLeft(list->viewport()->mapToGlobal(cell.topLeft()));
    return list->screen()->grabWindow(0, cell.x(), cell.y(), cell.width(), cell.height()).toImage();
  });
}

// Text painted in colour shows that colour at the core of its strokes.
bool Shows(const QImage& picture, QColor colour, int tolerance = 30) {
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
              std::abs(c.blue() - colour.blue()) <=
          tolerance)
        return true;
    }
  return false;
}

bool Plain(const QImage& picture, QColor base) {
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixelColor(x, y) != base)
        return false;
  return true;
}

TEST(UserLook, RowColoursAsPaintedAndNoFocusBand) {
  TempTree tree;
  // Two sparse copies that take a while to compare, and a pair of larger files compared
  // after them; one of those vanishes meanwhile, so it cannot be opened.
  for (const char* name : {"langsam/1.bin", "langsam/2.bin"})
    std::filesystem::resize_file(tree.File(name, ""), 512 << 20);
  const std::string gone = tree.File("weg/a.dat", "");
  std::filesystem::resize_file(gone, (512 << 20) + 1);
  std::filesystem::resize_file(tree.File("weg/b.dat", ""), (512 << 20) + 1);

  const QColor denied(170, 0, 0), duplicate(Qt::black), header(128, 128, 128);
  UserSession s;
  s.Run([&] {
    s.StartSearch(tree.Root());
    ASSERT_TRUE(s.WaitFor([&] {
      const TScanObject& scan = s.Main()->ScanObject();
      if (scan.CandidateCount == 0 || scan.ComparedCount > 0)
        return false;
      return ::unlink(gone.c_str()) == 0;  // the walk saw it, the comparison will not
    }));
    s.WaitForSearchEnd();
    s.Click(s.Forms().StatusForm->CancelButton);
    ResultTree& t = s.Main()->Tree();
    const PNode deniedHeader = s.Gui([&] { return t.FirstNode(); });
    const PNode deniedRow = s.Gui([&] { return t.FirstChildOf(deniedHeader); });
    const PNode group = s.Gui([&] { return t.NextSiblingOf(deniedHeader); });
    const PNode copy = s.Gui([&] { return t.FirstChildOf(group); });
    ASSERT_EQ(s.Gui([&] { return t.GetNodeKind(deniedHeader); }), nkDeniedGroup);
    ASSERT_EQ(s.Gui([&] { return t.GetNodeKind(copy); }), nkDuplicate);

    // Every row unselected: the current row is the focused list's first one.
    s.FocusMain();
    const QImage deniedSize = Cell(s, deniedRow, 1);
    EXPECT_TRUE(Shows(deniedSize, denied));
    EXPECT_FALSE(Shows(deniedSize, duplicate, 60));
    const QImage deniedTitle = Cell(s, deniedHeader, 0, 24);
    EXPECT_TRUE(Shows(deniedTitle, header, 12));
    EXPECT_FALSE(Shows(deniedTitle, denied));
    const QImage copySize = Cell(s, copy, 1);
    EXPECT_TRUE(Shows(copySize, duplicate, 60));
    EXPECT_FALSE(Shows(copySize, denied));
    EXPECT_TRUE(Shows(Cell(s, group, 0, 24), header, 12));

    // A row that is current but not selected (clicked, then unselected with Ctrl) shows
    // nothing over its empty cells.
    s.Input().Click(s.AtRow(group, 3));
    ASSERT_TRUE(s.WaitFor([&] { return s.Main()->ListView->FirstSelected() == group; }));
    s.Input().Key(' ', Qt::ControlModifier);
    ASSERT_TRUE(s.WaitFor([&] { return s.Main()->ListView->FirstSelected() == NoNode; }));
    ASSERT_EQ(s.Gui([&] { return s.Main()->ListView->FocusedNode(); }), group);
    const QColor base = s.Gui([&] { return s.Main()->ListView->palette().color(QPalette::Base); });
    EXPECT_TRUE(Plain(Cell(s, group, 3), base)) << "the current row is marked";
    s.Shot(s.Main(), "denied-and-current.png");
    EXPECT_TRUE(s.CloseProgram());
  });
}

}  // namespace
