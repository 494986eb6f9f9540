// SPDX-License-Identifier: GPL-3.0-or-later
// Letting ticked copies share their storage with a copy that stays, on a Btrfs made for the
// test: the files stay as they are to the user, only their blocks are shared, and only
// while both are the files the search found.
#include "../support/LoopMount.h"
#include "MarkingFixture.h"
#include "engine/ReflinkQuery.h"
#include "windows/f_Sum.h"

#include <QPlainTextEdit>

namespace {

const QString Caption = QStringLiteral("Speicher gemeinsam nutzen (Reflink)");
const QString Ask = QStringLiteral(
    "Die markierten Dateien bleiben erhalten, teilen aber ihren Speicher mit einer "
    "unveränderten Kopie. Das können nur manche Dateisysteme, etwa Btrfs und XFS.   \r\n"
    "Sollen alle markierten Dateien ihren Speicher teilen?");
const QString Failed = QStringLiteral(
    "Folgende Dateien konnten ihren Speicher nicht mit einer Kopie teilen:     \r\n\r\n");
const QString Hint = QStringLiteral("Teilt seinen Speicher mit anderen Dateien");

bool SharesBlocks(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  const bool shared = fd >= 0 && HasSharedBlocks(fd);
  ::close(fd);
  return shared;
}

// What the user and the search see of a file: all of it must stay.
struct Seen {
  explicit Seen(const std::string& path) { ::stat(path.c_str(), &st); }
  bool operator==(const Seen& o) const {
    auto same = [](const timespec& a, const timespec& b) {
      return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return st.st_ino == o.st.st_ino && st.st_mode == o.st.st_mode && st.st_uid == o.st.st_uid &&
           st.st_gid == o.st.st_gid && st.st_nlink == o.st.st_nlink &&
           same(st.st_mtim, o.st.st_mtim) && same(st.st_ctim, o.st.st_ctim);
  }
  struct stat st {};
};

// Large enough that Btrfs keeps the data in blocks of its own, not inline.
std::string Content(char c) {
  std::string s(300000, c);
  s[1000] = 'x';
  return s;
}

class Sharing : public Marking {
protected:
  void SetUp() override {
    Marking::SetUp();
    if (!btrfs.Mounted())
      GTEST_SKIP() << "needs root and mkfs.btrfs";
  }
  std::string File(const std::string& relative, const std::string& contents) {
    const std::string path = btrfs.Dir() + relative;
    fs::create_directories(fs::path(path).parent_path());
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contents.data(), qint64(contents.size()));
    return path;
  }
  QString HintOf(const std::string& path) {
    return list->Model().IndexOf(Row(path), 0).data(Qt::ToolTipRole).toString();
  }

  LoopMount btrfs{tree.Root(), "btrfs"};
};

TEST_F(Sharing, TickedCopiesShareTheStorageOfTheFirstUntickedCopy) {
  const std::string a = File("a/Film.mkv", Content('f')), b = File("b/Film.mkv", Content('f')),
                    c = File("c/Film (2).mkv", Content('f'));
  const std::string other = File("a/Bild.png", Content('p')),
                    otherCopy = File("c/Bild.png", Content('p'));
  Search({btrfs.Dir()});
  // The copy that stays lies in a protected folder: it is only read.
  const std::vector<std::string> members = Paths(GroupOf(a));
  ASSERT_EQ(members.size(), 3u);
  main->Protection().Add(fs::path(members[0]).parent_path().string() + "/");
  for (const std::string& p : members)
    if (p != members[0])
      Tick(p);
  const Seen keptBefore(members[0]), b1(members[1]), c1(members[2]);
  desktop.answer = IDYES;
  main->ShareStorageClick();

  ASSERT_EQ(desktop.boxes.size(), 1u) << desktop.boxes.back().text.toStdString();
  EXPECT_EQ(desktop.boxes[0].text, Naming(Ask, 2, 600000));
  EXPECT_EQ(desktop.boxes[0].caption, Caption);
  EXPECT_EQ(desktop.boxes[0].flags, QuestionFlags);
  EXPECT_TRUE(Seen(members[0]) == keptBefore);
  EXPECT_TRUE(Seen(members[1]) == b1);
  EXPECT_TRUE(Seen(members[2]) == c1);
  for (const std::string& p : members) {
    EXPECT_TRUE(SharesBlocks(p)) << p;
    EXPECT_EQ(Contents(p), QByteArray::fromStdString(Content('f'))) << p;
    ASSERT_NE(Row(p), NoNode) << p;
    EXPECT_FALSE(Ticked(Row(p))) << p;
    EXPECT_TRUE(HintOf(p).endsWith(Hint)) << p;
  }
  // The group nobody ticked is left alone.
  EXPECT_FALSE(SharesBlocks(other) || SharesBlocks(otherCopy));
  EXPECT_TRUE(HintOf(otherCopy).isEmpty());
  // A write to one leaves the others.
  {
    QFile f(QString::fromStdString(b));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write("neu");
  }
  EXPECT_EQ(Contents(a), QByteArray::fromStdString(Content('f')));
  EXPECT_EQ(Contents(c), QByteArray::fromStdString(Content('f')));
}

// Each file that cannot share is listed with its reason, keeps its tick and its blocks.
TEST_F(Sharing, WhatCannotShareIsListedWithItsReason) {
  struct Case {
    const char* what;
    std::function<void(const std::string& copy)> before;  // after the search
    FileStep at;                                          // or in the last moment
    std::function<void(const std::string& copy)> during;
    const char* reason;
    QByteArray after;  // the copy's contents afterwards
    bool keptAlone;    // false where the file shared was one that had just lost its name
  } cases[] = {
      {"changed after the search, times restored",
       [](const std::string& p) { RewriteKeepingTimes(p, Content('g')); }, FileStep::Share, nullptr,
       "die Datei wurde seit der Suche verändert", QByteArray::fromStdString(Content('g')), true},
      {"rewritten in the last moment, times restored", nullptr, FileStep::Share,
       [](const std::string& p) { RewriteKeepingTimes(p, Content('g')); },
       "der Inhalt weicht von der Kopie ab", QByteArray::fromStdString(Content('g')), true},
      {"its permissions changed after the search",
       [](const std::string& p) { ASSERT_EQ(::chmod(p.c_str(), 0600), 0); }, FileStep::Share,
       nullptr, "die Datei wurde seit der Suche verändert", QByteArray::fromStdString(Content('f')),
       true},
      {"another file put in its place in the last moment", nullptr, FileStep::Share,
       [](const std::string& p) { ReplaceKeepingTimes(p, Content('h')); },
       "nicht mehr die gefundene Datei", QByteArray::fromStdString(Content('h')), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(btrfs.Dir() + "t");
    const std::string kept = File("t/a/kept.bin", Content('f'));
    const std::string copy = File("t/b/copy.bin", Content('f'));
    Search({btrfs.Dir() + "t/"});
    Tick(copy);
    if (c.before)
      c.before(copy);
    AtStep race(c.at, copy, [&] {
      if (c.during)
        c.during(copy);
    });
    desktop.answer = IDYES;
    main->ShareStorageClick();
    ASSERT_EQ(desktop.boxes.size(), 2u);
    EXPECT_EQ(desktop.boxes[1].text, Failed + Native(copy) + " (" + c.reason + ")");
    EXPECT_EQ(desktop.boxes[1].caption, Caption);
    EXPECT_EQ(desktop.boxes[1].flags, ErrorFlags);
    EXPECT_EQ(Contents(copy), c.after);
    EXPECT_FALSE(SharesBlocks(copy));
    if (c.keptAlone) {
      EXPECT_FALSE(SharesBlocks(kept));
    }
    EXPECT_TRUE(Ticked(Row(copy)));
  }
}

TEST_F(Sharing, ACopyWithoutAnUntickedOrOnAnotherFileSystemIsListed) {
  LoopMount tmpfs(tree.Root(), "tmpfs");
  ASSERT_TRUE(tmpfs.Mounted());
  const std::string kept = File("a/kept.bin", Content('f'));
  const std::string away = tmpfs.Dir() + "away.bin";
  {
    QFile f(QString::fromStdString(away));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(Content('f')));
  }
  // Larger: its group comes first.
  const std::string lonely = File("a/lonely.bin", Content('l') + "+"),
                    lonely2 = File("b/lonely.bin", Content('l') + "+");
  Search({btrfs.Dir(), tmpfs.Dir()});
  Tick(away);
  Tick(lonely);
  Tick(lonely2);
  desktop.answer = IDYES;
  main->ShareStorageClick();
  ASSERT_EQ(desktop.boxes.size(), 2u);
  QStringList lines;
  for (const std::string& p : Paths(GroupOf(lonely)))
    lines << Native(p) + " (keine unveränderte Kopie, deren Speicher sie teilen kann)";
  lines << Native(away) + " (die Kopie liegt auf einem anderen Dateisystem)";
  EXPECT_EQ(desktop.boxes[1].text, Failed + lines.join("\r\n"));
  for (const std::string& p : {kept, lonely, lonely2})
    EXPECT_FALSE(SharesBlocks(p)) << p;
}

// The first copy that stays cannot take the file (another file system): the next one does,
// as with links.
TEST_F(Sharing, EachCopyThatStaysIsTriedInTurn) {
  LoopMount tmpfs(tree.Root(), "tmpfs");
  ASSERT_TRUE(tmpfs.Mounted());
  const std::string away = tmpfs.Dir() + "away.bin";
  {
    QFile f(QString::fromStdString(away));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(Content('f')));
  }
  const std::string kept = File("a/kept.bin", Content('f')), copy = File("b/copy.bin", Content('f'));
  Search({btrfs.Dir(), tmpfs.Dir()});
  scan->SortBy(colDir, SortDirection::Descending);
  ASSERT_EQ(Paths(GroupOf(copy)), (std::vector<std::string>{away, copy, kept}));
  Tick(copy);
  desktop.answer = IDYES;
  main->ShareStorageClick();
  ASSERT_EQ(desktop.boxes.size(), 1u) << desktop.boxes.back().text.toStdString();
  EXPECT_TRUE(SharesBlocks(copy));
  EXPECT_TRUE(SharesBlocks(kept));
  EXPECT_FALSE(Ticked(Row(copy)));
}

// An unchangeable copy cannot share its blocks, and the list says so in those words.
TEST_F(Sharing, AnUnchangeableCopyIsNamedSo) {
  File("a/kept.bin", Content('f'));
  const std::string copy = File("b/copy.bin", Content('f'));
  ASSERT_EQ(std::system(("chattr +i '" + copy + "'").c_str()), 0);
  Search({btrfs.Dir()});
  Tick(copy);
  desktop.answer = IDYES;
  main->ShareStorageClick();
  ASSERT_EQ(std::system(("chattr -i '" + copy + "'").c_str()), 0);
  ASSERT_EQ(desktop.boxes.size(), 2u);
  EXPECT_EQ(desktop.boxes[1].text, Failed + Native(copy) + " (die Datei ist unveränderlich)");
  EXPECT_FALSE(SharesBlocks(copy));
}

// A search marks the duplicates whose blocks are shared, here through a copy made with
// reflinks, and no other.
TEST_F(Sharing, ASearchMarksFilesThatShareBlocks) {
  const std::string a = File("a.iso", Content('i'));
  const std::string b = btrfs.Dir() + "b.iso", c = File("c.iso", Content('i'));
  ASSERT_EQ(std::system(("cp --reflink=always '" + a + "' '" + b + "'").c_str()), 0);
  Search({btrfs.Dir()});
  EXPECT_EQ(HintOf(a), Hint);
  EXPECT_EQ(HintOf(b), Hint);
  EXPECT_TRUE(HintOf(c).isEmpty());
  EXPECT_EQ(list->Model().IndexOf(Row(a), 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
            list->Model().IndexOf(Row(b), 0).data(Qt::DecorationRole).value<QIcon>().cacheKey());
  EXPECT_NE(list->Model().IndexOf(Row(a), 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
            list->Model().IndexOf(Row(c), 0).data(Qt::DecorationRole).value<QIcon>().cacheKey());
}

// Files that share all their blocks take their storage once in every figure: after a copy
// made with reflinks, after the command, after it ran twice, and in the next search.
TEST_F(Sharing, StorageSharedByCopiesIsCountedOnce) {
  const int64_t S = 300000;
  const std::string a = File("a.iso", Content('i')), b = File("b/a.iso", Content('i')),
                    c = File("c/a.iso", Content('i')), d = btrfs.Dir() + "d.iso";
  ASSERT_EQ(std::system(("cp --reflink=always '" + a + "' '" + d + "'").c_str()), 0);
  File("e.img", Content('e'));
  File("f/e.img", Content('e'));
  const auto figures = [&] {
    main->SummaryClick();
    const QStringList lines = main->SumForm->Memo->toPlainText().split(u'\n');
    return std::pair{lines.value(4), lines.value(6)};
  };
  const auto expect = [&](int64_t used, int64_t freeable) {
    EXPECT_EQ(main->StatusPanel1->text(), FormatSize(used));
    const auto [usedLine, freeLine] = figures();
    EXPECT_EQ(usedLine, "Belegter Speicherplatz: " + FormatSize(used));
    EXPECT_EQ(freeLine, "Noch freizugeben: " + FormatSize(freeable));
  };
  Search({btrfs.Dir()});
  ASSERT_EQ(Paths(GroupOf(a)).size(), 4u);
  {
    SCOPED_TRACE("a and its reflinked copy d count once");
    expect(3 * S + 2 * S, 2 * S + S);
  }
  desktop.answer = IDYES;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run == 1 ? "b and c share a's blocks" : "the command once more");
    Tick(b);
    Tick(c);
    main->OnIdle();
    EXPECT_TRUE(main->Item("MShareStorage")->isEnabled());
    main->ShareStorageClick();
    EXPECT_EQ(main->OutcomePanel->text(), "2 Dateien teilen jetzt Speicher, " +
                                              FormatSize(run == 1 ? 2 * S : 0) + " frei");
    expect(S + 2 * S, S);
  }
  {
    SCOPED_TRACE("a new search finds them sharing");
    Search({btrfs.Dir()});
    expect(S + 2 * S, S);
  }
  EXPECT_TRUE(desktop.failures.empty());
}

// File systems that cannot share blocks: the reason, and the files as they were.
class NoSharing : public Marking, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoSharing, TheFileSystemsReasonAndNothingChanges) {
  LoopMount mounted(tree.Root(), GetParam());
  if (!mounted.Mounted())
    GTEST_SKIP() << "needs root";
  std::vector<std::string> files;
  for (const char* name : {"a.bin", "b.bin"}) {
    files.push_back(mounted.Dir() + name);
    QFile f(QString::fromStdString(files.back()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(Content('n')));
  }
  scan->Roots = {QString::fromStdString(mounted.Dir())};
  scan->Execute();
  desktop.boxes.clear();
  Tick(files[1]);
  // The command says so before it is chosen; reached anyway, the plan refuses.
  main->OnIdle();
  for (const char* item : {"MShareStorage", "PShareStorage"}) {
    EXPECT_FALSE(main->Item(item)->isEnabled()) << item;
    EXPECT_EQ(main->Item(item)->toolTip(),
              "Keine markierte Datei liegt auf einem Dateisystem, das Speicher zwischen Dateien "
              "teilen kann (etwa Btrfs oder XFS).");
  }
  const Seen before(files[1]);
  desktop.answer = IDYES;
  main->ShareStorageClick();
  ASSERT_EQ(desktop.boxes.size(), 2u);
  EXPECT_EQ(desktop.boxes[1].text,
            Failed + Native(files[1]) +
                " (das Dateisystem kann keinen Speicher zwischen Dateien teilen)");
  EXPECT_TRUE(Seen(files[1]) == before);
  EXPECT_TRUE(Ticked(Row(files[1])));
}

INSTANTIATE_TEST_SUITE_P(FileSystems, NoSharing, ::testing::Values("ext4", "tmpfs"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
