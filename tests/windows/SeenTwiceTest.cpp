// SPDX-License-Identifier: GPL-3.0-or-later
// One file seen two ways (an overlay searched together with its lower folder, a FUSE mount
// that passes a local folder through) is no copy of itself: deleting either name asks the
// question about last copies, and the list says why. A copy of its own elsewhere is one.
#include "MarkingFixture.h"

#include <cstdlib>

namespace {

const QString SeenTwiceWords = QStringLiteral(
    "womöglich dieselbe Datei, auf anderem Weg gesehen (durch ein Overlay oder eine Netzwerk- "
    "oder FUSE-Freigabe dieses Rechners)");

class SeenTwice : public Marking {
protected:
  void SetUp() override {
    Marking::SetUp();
    if (!PrivateMounts())
      GTEST_SKIP() << "mounting needs root";
  }
  void TearDown() override {
    if (!mounted_.empty())
      ::umount2(mounted_.c_str(), MNT_DETACH);
    Marking::TearDown();
  }
  // The folders of a test's mounts: removed after TearDown has unmounted them, or the
  // mounted folder could not go.
  TempTree t;
  // The folder name, mounted as an overlay with lower as its lower folder.
  std::string MountOverlay(TempTree& t, const std::string& lower) {
    const std::string options =
        "lowerdir=" + lower + ",upperdir=" + t.Dir("U") + ",workdir=" + t.Dir("W");
    mounted_ = t.Dir("M");
    EXPECT_EQ(::mount("overlay", mounted_.c_str(), "overlay", 0, options.c_str()), 0);
    return mounted_;
  }
  // Deleting path, focused and ticked, asks about the last copy and keeps it on No.
  void ExpectTheLastCopyQuestion(const std::string& path) {
    desktop.boxes.clear();
    list->SelectNode(Row(path));
    desktop.script = {IDYES, IDNO};
    main->FileDeleteClick();
    ASSERT_EQ(desktop.boxes.size(), 2u);
    ExpectBox(desktop.boxes[1],
              "Von der Datei \"" + Native(path.substr(path.rfind('/') + 1)) +
                  "\" bliebe keine unveränderte Kopie übrig: Die übrigen Dateien der Gruppe "
                  "sind " +
                  SeenTwiceWords + ".\r\nSoll die Datei trotzdem gelöscht werden?",
              LastCopyFlags);
    EXPECT_TRUE(Exists(path));

    desktop.boxes.clear();
    Tick(path);
    desktop.script = {IDYES, IDNO};
    main->DeleteSelectedClick();
    ASSERT_EQ(desktop.boxes.size(), 2u);
    ExpectBox(desktop.boxes[1],
              "Bei 1 Gruppe(n) sind alle Dateien markiert, oder die übrigen Kopien wurden seit "
              "der Suche verändert, fehlen oder sind " +
                  SeenTwiceWords +
                  ". Damit würde von diesen Dateien keine einzige unveränderte Kopie übrig "
                  "bleiben.\r\nSollen die markierten Dateien dieser Gruppen trotzdem gelöscht "
                  "werden?",
              LastCopyFlags);
    EXPECT_TRUE(Exists(path));
    EXPECT_TRUE(Ticked(Row(path)));
    Tick(path, false);
  }
  QString HintOf(PNode n) { return list->Model().IndexOf(n).data(Qt::ToolTipRole).toString(); }

  std::string mounted_;
};

TEST_F(SeenTwice, AFileAndItsNameThroughAnOverlayAreNoTwoCopies) {
  const std::string lower = t.Dir("L");
  const std::string only = t.File("L/only.dat", "nur einmal");
  const std::string merged = MountOverlay(t, lower);
  Search({lower, merged});
  ASSERT_EQ(Paths(GroupOf(only)).size(), 2u);
  ExpectTheLastCopyQuestion(only);
  ExpectTheLastCopyQuestion(merged + "only.dat");
  EXPECT_EQ(HintOf(GroupOf(only)),
            "Manche Dateien dieser Gruppe sind womöglich dieselbe Datei, auf anderem Weg "
            "gesehen: Sie zählen nicht als Kopien.");
  EXPECT_EQ(HintOf(Row(only)), "Womöglich dieselbe Datei wie \"" + Native(merged + "only.dat") +
                                   "\", durch ein Overlay gesehen: keine zweite Kopie");

  // A copy of its own beside them: now the file may go, with no further question.
  const std::string own = t.File("P/only.dat", "nur einmal");
  Search({lower, merged, t.Root() + "P/"});
  list->SelectNode(Row(only));
  desktop.answer = IDYES;
  main->FileDeleteClick();
  EXPECT_EQ(desktop.boxes.size(), 1u);
  EXPECT_FALSE(Exists(only));
  EXPECT_TRUE(Exists(own));
}

TEST_F(SeenTwice, AFuseMountOfALocalFolderIsNoSecondCopy) {
  if (std::system("command -v bindfs >/dev/null") != 0)
    GTEST_SKIP() << "needs bindfs";
  const std::string source = t.Dir("S"), bound = t.Dir("B");
  const std::string only = t.File("S/only.dat", "nur einmal");
  ASSERT_EQ(std::system(("bindfs '" + source + "' '" + bound + "'").c_str()), 0);
  mounted_ = bound;
  Search({source, bound});
  ASSERT_EQ(Paths(GroupOf(only)).size(), 2u);
  ExpectTheLastCopyQuestion(only);
  EXPECT_EQ(HintOf(Row(only)), "Womöglich dieselbe Datei wie \"" + Native(bound + "only.dat") +
                                   "\", über eine Netzwerk- oder FUSE-Freigabe gesehen: keine "
                                   "zweite Kopie");
}

}  // namespace
