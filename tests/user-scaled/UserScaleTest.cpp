// SPDX-License-Identifier: GPL-3.0-or-later
// The program on a screen of higher density (TAVINOR_TEST_SCALE, set per run: 1.5 and 2), read
// off the screen: marks over a row's picture stay on it, the pictures are drawn for the
// density, not enlarged from their small size, and every window fits the screen.
#include "../support/TempTree.h"
#include "../user/UserSession.h"
#include "engine/NodeCompare.h"
#include "engine/ProtectedFolders.h"
#include "platform/Registry.h"
#include "platform/TreeList.h"
#include "windows/f_Main.h"
#include "windows/f_Options.h"
#include "windows/f_Status.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

namespace {

// A region of the screen as it is once the widget is painted there, in device pixels;
// rect in the widget's units.
QImage Grab(UserSession& s, QWidget* widget, QRect rect) {
  EXPECT_TRUE(s.WaitPainted(widget)) << "the picture does not come to rest";
  return s.Gui([&] {
    const QPoint at = widget->mapToGlobal(rect.topLeft());
    return widget->screen()
        ->grabWindow(0, at.x(), at.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  });
}

QImage NameCell(UserSession& s, PNode row) {
  TreeList* list = s.Main()->ListView;
  const QRect cell = s.Gui([&] { return list->visualRect(list->Model().IndexOf(row, colName)); });
  return Grab(s, list->viewport(), cell);
}

// How well picture (with alpha) shows at its best place within screen, drawn over the
// screen's own background: the share of its opaque pixels that match there.
double BestMatch(const QImage& screen, const QImage& picture) {
  const QImage pic = picture.convertToFormat(QImage::Format_ARGB32);
  double best = 0;
  for (int oy = 0; oy + pic.height() <= screen.height(); ++oy)
    for (int ox = 0; ox + pic.width() <= screen.width(); ++ox) {
      int opaque = 0, same = 0;
      for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x) {
          const QRgb p = pic.pixel(x, y);
          if (qAlpha(p) < 255)
            continue;
          ++opaque;
          const QRgb q = screen.pixel(ox + x, oy + y);
          same += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                      std::abs(qBlue(p) - qBlue(q)) <=
                  24;
        }
      if (opaque > 0)
        best = std::max(best, double(same) / opaque);
    }
  return best;
}

TEST(UserScale, TheLockStaysOnTheRowsPictureAndTheNameInLine) {
  TempTree tree;
  const std::string content(5000, 'b');
  const std::string kept = tree.File("a/Bild.jpg", content);
  tree.File("b/Bild.jpg", content);
  UserSession s;
  s.Run([&] {
    ASSERT_GT(s.Gui([] { return qApp->devicePixelRatio(); }), 1) << "not scaled";
    s.SearchAndCloseProgress(tree.Root());
    const PNode row = s.Gui([&] {
      PNode found = NoNode;
      s.Main()->Tree().ForEachNode([&](PNode n) {
        if (s.Main()->Tree().GetNodeKind(n) == nkDuplicate &&
            s.Main()->Tree().NodeData(n)->Path() == kept)
          found = n;
      });
      return found;
    });
    ASSERT_NE(row, NoNode);
    s.FocusMain();
    s.Gui([&] { s.Main()->ListView->clearSelection(); });
    const QImage before = NameCell(s, row);
    s.Gui([&] { s.Main()->Protection().Add(tree.Root() + "a/"); });
    ASSERT_TRUE(s.WaitFor([&] { return !s.Main()->ScanObject().ProtectedBy(row).empty(); }));
    const QImage after = NameCell(s, row);
    s.Shot(s.Main(), "scaled-lock.png");
    ASSERT_EQ(before.size(), after.size());

    // The check box goes and the lock comes; nothing else of the cell moves.
    const qreal scale = s.Gui([] { return qApp->devicePixelRatio(); });
    const int pictureEnd = s.Gui([&] {
      QStyle* style = s.Main()->ListView->style();
      return style->pixelMetric(QStyle::PM_IndicatorWidth) +
             2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 16 + 8;
    });
    QRect lock;
    for (int y = 0; y < after.height(); ++y)
      for (int x = 0; x < after.width(); ++x) {
        if (after.pixel(x, y) == before.pixel(x, y))
          continue;
        EXPECT_LT(x, pictureEnd * scale) << "changed at " << x << "," << y;
        if (x >= pictureEnd * scale)
          return;  // one report is enough
        const QColor c = after.pixelColor(x, y);
        if (c.red() > 180 && c.green() > 130 && c.blue() < 90)  // the lock's gold
          lock |= QRect(x, y, 1, 1);
      }
    ASSERT_FALSE(lock.isEmpty()) << "no lock on the picture";
    // The lock sits in the lower part of the row, its size that of the list's units.
    EXPECT_GT(lock.top(), after.height() / 3);
    EXPECT_LT(lock.bottom(), after.height());
    EXPECT_LE(lock.width(), 10 * scale);
    EXPECT_TRUE(s.CloseProgram());
  });
}

TEST(UserScale, PicturesAreDrawnForTheScreensDensity) {
  UserSession s;
  s.Run([&] {
    const qreal scale = s.Gui([] { return qApp->devicePixelRatio(); });
    ASSERT_GT(scale, 1) << "not scaled";
    // The toolbar's first picture, as drawn for twice the density.
    const QImage strip(QStringLiteral(":/res/Toolbar@2x.png"));
    QImage search = strip.copy(0, 0, 32, 32).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if ((search.pixel(x, y) & 0xFFFFFF) == 0xFF00FF)
          search.setPixel(x, y, 0);
    QToolButton* button = s.Gui([&] {
      QToolBar* bar = s.Main()->Standard;
      return qobject_cast<QToolButton*>(bar->widgetForAction(bar->actions().value(0)));
    });
    const QImage shown = Grab(s, button, s.Gui([&] { return button->rect(); }));
    if (scale == 2) {
      EXPECT_GE(BestMatch(shown, search), 0.97) << "the 2x picture is not what the screen shows";
    }
    // Never the small picture enlarged.
    QImage small = QImage(QStringLiteral(":/res/Toolbar.png"))
                       .copy(0, 0, 16, 16)
                       .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if ((small.pixel(x, y) & 0xFFFFFF) == 0xFF00FF)
          small.setPixel(x, y, 0);
    const QImage enlarged =
        small.scaled(QSize(16, 16) * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(BestMatch(shown, enlarged), 0.9);

    // The progress window's picture.
    TempTree tree;
    tree.File("a.txt", "gleich");
    tree.File("b.txt", "gleich");
    s.StartSearch(tree.Root());
    TStatusForm* progress = s.Forms().StatusForm;
    s.WaitForSearchEnd();
    // With a margin: the label may place its picture a little off its own rectangle.
    const QImage kvist =
        Grab(s, progress->ImageSearch,
             s.Gui([&] { return progress->ImageSearch->rect().adjusted(-8, -8, 8, 8); }));
    if (scale == 2) {
      EXPECT_GE(BestMatch(kvist, QImage(QStringLiteral(":/res/Kvist@2x.png"))), 0.97);
    }
    s.Shot(progress, "scaled-progress.png");
    s.Shot(s.Main(), "scaled-main.png");
    EXPECT_TRUE(s.CloseProgram());
  });
}

// The window, frame and title bar included, lies within the desktop's free area as the
// screen shows it, once the desktop has put it up and the program has seen its frame.
void ExpectInside(UserSession& s, QWidget* window, const char* what) {
  ASSERT_TRUE(s.WaitShown(window)) << what;
  s.Sync();
  ASSERT_TRUE(s.WaitShown(window)) << what;
  const QRect room = s.Input().WorkArea();
  ASSERT_FALSE(room.isEmpty());
  // A busy desktop may tell the frame late; the program then fits the window once it knows.
  QRect outline;
  s.WaitFor([&] {
    outline = s.Input().OutlineOf(s.Gui([&] { return window->winId(); }));
    return room.contains(outline);
  });
  EXPECT_TRUE(room.contains(outline))
      << what << " at " << outline.x() << "," << outline.y() << " " << outline.width() << "x"
      << outline.height() << " on a free area of " << room.width() << "x" << room.height();
}

// The main window, the options and the progress window, each as it first shows.
void ExpectEveryWindowInside(UserSession& s, const char* shots) {
  ExpectInside(s, s.Main(), "main window");
  s.ChooseFromMenuBar("Ansicht", "Optionen");
  TOptionsForm* options = s.Forms().OptionsForm;
  ASSERT_TRUE(s.WaitFor([&] { return options->isVisible(); }));
  ExpectInside(s, options, "options");
  // Its lowest control is whole on the window, the page above it too.
  EXPECT_TRUE(s.Gui([&] {
    return options->rect().contains(options->ButtonClose->geometry()) &&
           options->ButtonClose->geometry().top() > options->PageControl->geometry().bottom();
  }));
  s.Shot(options, (std::string(shots) + "-options.png").c_str());
  ASSERT_TRUE(s.WaitPlaced(options));
  s.Input().Key(XK_Escape);
  ASSERT_TRUE(s.WaitFor([&] { return !options->isVisible(); }));
  TempTree tree;
  tree.File("a.txt", "gleich");
  tree.File("b.txt", "gleich");
  s.StartSearch(tree.Root());
  TStatusForm* progress = s.Forms().StatusForm;
  ExpectInside(s, progress, "progress window");
  s.WaitForSearchEnd();
  ExpectInside(s, s.Main(), "main window after the search");
  s.Shot(s.Main(), (std::string(shots) + "-main.png").c_str());
  s.Click(progress->CancelButton);
  ASSERT_TRUE(s.WaitFor([&] { return !progress->isVisible(); }));
  EXPECT_TRUE(s.CloseProgram());
}

void WriteSettings(const QByteArray& text) {
  QDir().mkpath(QFileInfo(RegistryStore::UserFile()).path());
  QFile file(RegistryStore::UserFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("Windows Registry Editor Version 5.00\n\n" + text);
}

TEST(UserScale, EveryWindowFitsTheScreenWithFreshSettings) {
  QFile::remove(RegistryStore::UserFile());
  UserSession s;
  s.Run([&] { ExpectEveryWindowInside(s, "fit-fresh"); });
}

// Places and sizes stored at another scale or on a larger screen: beyond every edge.
TEST(UserScale, EveryWindowFitsTheScreenWithStoredSettings) {
  WriteSettings("[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor]\n"
                "\"Width\"=dword:00000800\n\"Height\"=dword:00000600\n"
                "\"Left\"=dword:fffffed4\n\"Top\"=dword:ffffff38\n\n"
                "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor\\Status]\n"
                "\"Left\"=dword:00000320\n\"Top\"=dword:00000258\n");
  UserSession s;
  s.Run([&] { ExpectEveryWindowInside(s, "fit-stored"); });
  QFile::remove(RegistryStore::UserFile());
}

}  // namespace
