// SPDX-License-Identifier: GPL-3.0-or-later
// What the user sees, read off the screen: the toolbar's captions, the colours of the rows
// as painted for each kind on a light and on a dark palette, and no focus band over the
// current row.
#include "../support/TempTree.h"
#include "UserSession.h"
#include "engine/PieceReads.h"
#include "platform/TreeList.h"
#include "windows/ColorSwatch.h"
#include "windows/f_Main.h"
#include "windows/f_Options.h"
#include "windows/f_Status.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <atomic>
#include <cmath>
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

// The picture of a cell as it is on the screen, once the list is painted there; the left
// skip pixels (an icon) left out.
QImage Cell(UserSession& s, PNode node, int column, int skip = 0) {
  TreeList* list = s.Main()->ListView;
  EXPECT_TRUE(s.WaitPainted(list->viewport())) << "the list does not come to rest";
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

// A pair of copies and a pair of larger files; one of those vanishes after the walk saw it
// and before the comparison reads anything, so it cannot be opened. Searched, and the
// progress window closed: the list has a row of every kind.
std::string removeBeforeReading;
std::atomic<bool> removed{false};
ssize_t RemoveThenRead(int fd, void* buffer, size_t length, off_t offset) {
  if (!removed.exchange(true))
    ::unlink(removeBeforeReading.c_str());
  return ::pread(fd, buffer, length, offset);
}

struct EveryKindOfRow {
  EveryKindOfRow() {
    for (const char* name : {"langsam/1.bin", "langsam/2.bin"})
      std::filesystem::resize_file(tree.File(name, ""), 512 << 20);
    gone = tree.File("weg/a.dat", "");
    std::filesystem::resize_file(gone, (512 << 20) + 1);
    std::filesystem::resize_file(tree.File("weg/b.dat", ""), (512 << 20) + 1);
  }
  ~EveryKindOfRow() { PieceReads::SetReadFunction(nullptr); }
  void Search(UserSession& s) {
    // The first read of the comparison removes the file: the walk saw it, the comparison
    // will not.
    removeBeforeReading = gone;
    removed = false;
    PieceReads::SetReadFunction(RemoveThenRead);
    s.StartSearch(tree.Root());
    s.WaitForSearchEnd();
    PieceReads::SetReadFunction(nullptr);
    ASSERT_TRUE(removed.load());
    ASSERT_TRUE(s.WaitShown(s.Forms().StatusForm));
    s.Click(s.Forms().StatusForm->CancelButton);
    ASSERT_TRUE(s.WaitGone(s.Forms().StatusForm));
    const ResultTree& t = s.Main()->Tree();
    deniedHeader = s.Gui([&] { return t.FirstNode(); });
    deniedRow = s.Gui([&] { return t.FirstChildOf(deniedHeader); });
    group = s.Gui([&] { return t.NextSiblingOf(deniedHeader); });
    copy = s.Gui([&] { return t.FirstChildOf(group); });
  }
  TempTree tree;
  std::string gone;
  PNode deniedHeader = NoNode, deniedRow = NoNode, group = NoNode, copy = NoNode;
};

TEST(UserLook, RowColoursAsPaintedAndNoFocusBand) {
  EveryKindOfRow rows;
  const QColor denied(170, 0, 0), duplicate(Qt::black), header(128, 128, 128);
  UserSession s;
  s.Run([&] {
    rows.Search(s);
    ResultTree& t = s.Main()->Tree();
    const PNode deniedHeader = rows.deniedHeader, deniedRow = rows.deniedRow, group = rows.group,
                copy = rows.copy;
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
    s.ClickAt(s.AtRow(group, 3));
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

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double Luminance(QColor c) {
  auto linear = [](double v) {
    v /= 255;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}
double Contrast(QColor a, QColor b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// The contrast of a cell's text: that of the core of its strokes, its strongest pixel.
double TextContrast(const QImage& cell, QColor background) {
  double best = 1;
  for (int y = 0; y < cell.height(); ++y)
    for (int x = 0; x < cell.width(); ++x)
      best = std::max(best, Contrast(cell.pixelColor(x, y), background));
  return best;
}

// A dark scheme as a desktop's platform theme hands it to the program (Adwaita's dark).
QPalette DarkPalette() {
  QPalette p;
  const QColor window(53, 53, 53), base(36, 36, 36), text(255, 255, 255);
  for (auto [role, colour] : {std::pair{QPalette::Window, window},
                              {QPalette::Base, base},
                              {QPalette::AlternateBase, window},
                              {QPalette::Button, window},
                              {QPalette::WindowText, text},
                              {QPalette::Text, text},
                              {QPalette::ButtonText, text},
                              {QPalette::BrightText, text},
                              {QPalette::Highlight, QColor(53, 132, 228)},
                              {QPalette::HighlightedText, text},
                              {QPalette::Mid, QColor(80, 80, 80)},
                              {QPalette::Dark, QColor(25, 25, 25)}})
    p.setColor(role, colour);
  return p;
}

TEST(UserLook, ADarkPaletteKeepsEveryRowReadable) {
  EveryKindOfRow rows;
  UserSession s;
  s.Run([&] {
    s.Gui([] { QApplication::setPalette(DarkPalette()); });
    rows.Search(s);
    ResultTree& t = s.Main()->Tree();
    const PNode deniedHeader = rows.deniedHeader, deniedRow = rows.deniedRow, group = rows.group,
                copy = rows.copy;
    s.FocusMain();
    const QColor base = s.Gui([&] { return s.Main()->ListView->palette().color(QPalette::Base); });
    EXPECT_GE(TextContrast(Cell(s, deniedRow, 1), base), 4.5) << "unreadable file";
    EXPECT_GE(TextContrast(Cell(s, deniedHeader, 0, 24), base), 4.5) << "its header";
    EXPECT_GE(TextContrast(Cell(s, copy, 1), base), 4.5) << "duplicate";
    EXPECT_GE(TextContrast(Cell(s, group, 0, 24), base), 4.5) << "group";
    // Still told apart: unreadable files in a red, groups in a grey.
    EXPECT_TRUE(Shows(Cell(s, deniedRow, 1), QColor(255, 128, 128)));
    EXPECT_TRUE(Shows(Cell(s, group, 0, 24), QColor(160, 160, 160), 12));
    s.Shot(s.Main(), "dark-palette.png");
    // A ticked box shows its tick, selected or not.
    const PNode other = s.Gui([&] { return t.NextSiblingOf(copy); });
    s.Gui([&] {
      t.SetCheckState(copy, csCheckedNormal);
      t.SetCheckState(other, csCheckedNormal);
      s.Main()->ListView->viewport()->update();
    });
    s.ClickAt(s.AtRow(copy, 3));
    ASSERT_TRUE(s.WaitFor([&] { return s.Main()->ListView->FirstSelected() == copy; }));
    ASSERT_EQ(s.Gui([&] { return t.GetCheckState(other); }), csCheckedNormal);
    s.Shot(s.Main(), "dark-ticked.png");

    // The swatches show the colours in use.
    s.ChooseFromMenuBar("Ansicht", "Optionen");
    TOptionsForm* options = s.Forms().OptionsForm;
    ASSERT_TRUE(s.WaitFor([&] { return options->isActiveWindow(); }));
    ASSERT_TRUE(s.WaitShown(options));
    ASSERT_TRUE(s.WaitPainted(options));
    for (TColorSwatch* swatch : {options->SProtected, options->SDuplicate, options->SGroup}) {
      const QImage shown = s.Gui([&] {
        const QPoint at = swatch->mapToGlobal(swatch->rect().center());
        return swatch->screen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage();
      });
      EXPECT_EQ(shown.pixelColor(0, 0), s.Gui([&] { return swatch->Fill(); }))
          << swatch->objectName().toStdString();
    }
    EXPECT_EQ(s.Gui([&] { return options->SDuplicate->Fill(); }), QColor(Qt::white));
    s.Shot(options, "dark-options.png");
    s.Input().Key(XK_Escape);
    ASSERT_TRUE(s.WaitFor([&] { return !options->isVisible(); }));

    // A colour the user chose is used as it is, even on a dark palette.
    s.Gui([&] {
      options->SDuplicate->SetFill(QColor(0, 0, 160));
      s.Main()->ListView->viewport()->update();
    });
    EXPECT_TRUE(Shows(Cell(s, other, 1), QColor(0, 0, 160)));
    EXPECT_TRUE(s.CloseProgram());
  });
}

}  // namespace
