// Moving copies to the desktop's trash instead of deleting them, and replacing copies by
// hard links to a copy that stays, on real files.
#include "MarkingFixture.h"
#include "windows/f_Options.h"

#include <sched.h>
#include <sys/mount.h>
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray Contents(const std::string& path) {
  QFile f(QString::fromStdString(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<gone>");
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Temporary names the link replacement left in a folder.
std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(".tavinor-link-", 0) == 0)
      names.push_back(e.path().filename().string());
  return names;
}

// A private mount namespace for this test process (each test runs in a process of its
// own), so that mounts are seen by nobody else and go when the process ends.
bool PrivateMounts() {
  return ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// The trash is the tests' own: HOME and XDG_DATA_HOME lead into a temporary folder on the
// file system of the temporary files. GLib reads them once, at its first use, so the folder
// is one for the whole test process.
class Trash : public Marking {
protected:
  void SetUp() override {
    static QTemporaryDir home;  // removed when the process ends
    static const bool once = [] {
      qputenv("HOME", QFile::encodeName(home.path()));
      qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(".local/share")));
      return true;
    }();
    (void)once;
    home_ = &home;
    Marking::SetUp();
    app.Forms().OptionsForm->UseTrash->setChecked(true);
  }
  std::string HomeTrash(const char* part) const {
    return home_->filePath(QStringLiteral(".local/share/Trash/%1").arg(part)).toStdString();
  }
  QTemporaryDir* home_ = nullptr;
};

TEST_F(Trash, TickedCopiesGoToTheHomeTrashAndCanBeRestored) {
  SearchCopies();
  Tick(two);
  desktop.answer = IDYES;
  main->DeleteSelectedClick();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  ExpectBox(desktop.boxes[0],
            "Diese Funktion verschiebt alle mit einem Häkchen versehenden Dateien in den "
            "Papierkorb.   \r\nSollen alle markierten Dateien in den Papierkorb verschoben "
            "werden?",
            QuestionFlags);
  EXPECT_FALSE(Exists(two));
  EXPECT_EQ(Row(two), NoNode);
  EXPECT_EQ(Contents(HomeTrash("files/two.txt")), "same");
  const QByteArray info = Contents(HomeTrash("info/two.txt.trashinfo"));
  EXPECT_TRUE(info.contains("Path=" + QByteArray::fromStdString(two))) << info.toStdString();
}

TEST_F(Trash, TheFocusedFileAsksWithTheTrashesWords) {
  SearchCopies();
  list->SelectNode(Row(three));
  desktop.answer = IDYES;
  main->FileDeleteClick();
  ASSERT_EQ(desktop.boxes.size(), 1u) << desktop.boxes.back().text.toStdString();
  ExpectBox(desktop.boxes[0],
            "Soll die Datei \"three.txt\" wirklich in den Papierkorb verschoben werden?",
            QuestionFlags);
  EXPECT_EQ(Contents(HomeTrash("files/three.txt")), "same");
}

// A file on another file system goes to that file system's own trash at its top.
TEST_F(Trash, ACopyOnAnotherFileSystemGoesToThatFileSystemsTrash) {
  if (!PrivateMounts())
    GTEST_SKIP() << "mounting needs root";
  const std::string image = tree.Root() + "image.ext4", top = tree.Dir("mounted");
  ASSERT_EQ(std::system(("truncate -s 8M '" + image + "' && mkfs.ext4 -q '" + image +
                         "' && mount -o loop '" + image + "' '" + top + "'")
                            .c_str()),
            0);
  const std::string a = top + "a.txt", b = top + "sub/b.txt";
  fs::create_directories(top + "sub");
  for (const std::string& p : {a, b}) {
    QFile f(QString::fromStdString(p));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("auf dem zweiten Datenträger");
  }
  scan->Roots = {QString::fromStdString(top)};
  scan->Execute();
  Tick(b);
  desktop.answer = IDYES;
  main->DeleteSelectedClick();
  const std::string trash = top + ".Trash-" + std::to_string(::getuid()) + "/";
  EXPECT_FALSE(Exists(b)) << desktop.boxes.back().text.toStdString();
  EXPECT_EQ(Contents(trash + "files/b.txt"), "auf dem zweiten Datenträger");
  const QByteArray info = Contents(trash + "info/b.txt.trashinfo");
  EXPECT_TRUE(info.contains("Path=sub/b.txt")) << info.toStdString();
  EXPECT_FALSE(Exists(HomeTrash("files/b.txt")));
  ::umount2(top.c_str(), MNT_DETACH);
}

TEST_F(Trash, WhereNoTrashTakesTheFileItStaysAndIsListed) {
  if (!PrivateMounts())
    GTEST_SKIP() << "mounting needs root";
  // The desktop keeps no trash on memory file systems.
  const std::string top = tree.Dir("speicher");
  ASSERT_EQ(::mount("tavinor-test", top.c_str(), "tmpfs", 0, nullptr), 0);
  const std::string a = top + "a.txt", b = top + "b.txt";
  for (const std::string& p : {a, b}) {
    QFile f(QString::fromStdString(p));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("im Speicher");
  }
  scan->Roots = {QString::fromStdString(top)};
  scan->Execute();
  Tick(b);
  desktop.answer = IDYES;
  main->DeleteSelectedClick();
  EXPECT_EQ(Contents(b), "im Speicher");
  EXPECT_TRUE(Ticked(Row(b)));
  ASSERT_EQ(desktop.boxes.size(), 2u);
  ExpectBox(desktop.boxes[1],
            QStringLiteral("Folgende Dateien konnten nicht in den Papierkorb verschoben werden:  "
                           "   \r\n\r\n") +
                Native(b) + " (kein Papierkorb auf diesem Datenträger)",
            ErrorFlags);
  ::umount2(top.c_str(), MNT_DETACH);
}

// Replacing by hard links: the group's rows stay, the names lead to one file.
class Links : public Marking {
protected:
  const QString Ask = QStringLiteral(
      "Diese Funktion ersetzt alle mit einem Häkchen versehenden Dateien durch harte "
      "Verknüpfungen auf eine unveränderte Kopie.   \r\nSollen alle markierten Dateien "
      "ersetzt werden?");
  const QString FailedLinks = QStringLiteral(
      "Folgende Dateien konnten nicht durch harte Verknüpfungen ersetzt werden:     \r\n\r\n");
};

TEST_F(Links, TickedCopiesBecomeLinksToTheFirstUntickedCopy) {
  const std::string sameFolder = tree.File("a/one (Kopie).txt", "same");
  SearchCopies();
  const std::vector<std::string> members = Paths(GroupOf(one));
  ASSERT_EQ(members.size(), 4u);
  // Ticked: the copy in one's own folder and one in another folder.
  Tick(sameFolder);
  Tick(two);
  // The copy that stays: the first unticked member in list order.
  std::string kept;
  for (const std::string& p : members)
    if (kept.empty() && p != sameFolder && p != two)
      kept = p;
  desktop.answer = IDYES;
  main->ReplaceWithLinksClick();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text, Ask);
  EXPECT_EQ(desktop.boxes[0].caption, "Durch harte Verknüpfungen ersetzen");
  EXPECT_EQ(desktop.boxes[0].flags, QuestionFlags);
  for (const std::string& p : {sameFolder, two}) {
    EXPECT_EQ(InodeOf(p), InodeOf(kept)) << p;
    EXPECT_EQ(Contents(p), "same") << p;
    ASSERT_NE(Row(p), NoNode) << p;
    EXPECT_FALSE(Ticked(Row(p))) << p;
  }
  EXPECT_EQ(Members(GroupOf(one)).size(), 4u);
  EXPECT_EQ(Status(), "6  Duplikate");
  // The linked rows carry the mark and say why they take no space.
  ResultTreeModel& model = list->Model();
  const QString hint = "Harte Verknüpfung: belegt keinen zusätzlichen Speicherplatz";
  EXPECT_EQ(model.IndexOf(Row(two), 0).data(Qt::ToolTipRole).toString(), hint);
  EXPECT_EQ(model.IndexOf(Row(kept), 0).data(Qt::ToolTipRole).toString(), hint);
  const std::string other = three == kept ? one : three;
  EXPECT_TRUE(model.IndexOf(Row(other), 0).data(Qt::ToolTipRole).toString().isEmpty());
  EXPECT_TRUE(Leftovers(tree.Root() + "a").empty());
  EXPECT_TRUE(Leftovers(tree.Root() + "b").empty());
}

TEST_F(Links, AChangedOrLonelyCopyIsNotReplacedAndNoTemporaryNameStays) {
  SearchCopies();
  Tick(two);
  ShiftModified(two, 2000000000);  // changed just before the command
  Tick(big);
  Tick(big2);  // no copy stays in this group
  desktop.answer = IDYES;
  main->ReplaceWithLinksClick();
  ASSERT_EQ(desktop.boxes.size(), 2u);
  // In list order: the larger files' group first.
  const QString lonely = " (keine unveränderte Kopie, auf die verknüpft werden kann)";
  const std::vector<std::string> bigs = Paths(GroupOf(big));
  EXPECT_EQ(desktop.boxes[1].text, FailedLinks + Native(bigs[0]) + lonely + "\r\n" +
                                       Native(bigs[1]) + lonely + "\r\n" + Native(two) +
                                       " (nicht mehr die gefundene Datei)");
  EXPECT_EQ(desktop.boxes[1].flags, ErrorFlags);
  EXPECT_NE(InodeOf(two), InodeOf(one));
  EXPECT_TRUE(Ticked(Row(two)));
  for (const char* folder : {"a", "b", "c"})
    EXPECT_TRUE(Leftovers(tree.Root() + folder).empty()) << folder;
}

TEST_F(Links, ACopyOnAnotherFileSystemIsListed) {
  if (!PrivateMounts())
    GTEST_SKIP() << "mounting needs root";
  const std::string top = tree.Dir("speicher");
  ASSERT_EQ(::mount("tavinor-test", top.c_str(), "tmpfs", 0, nullptr), 0);
  const std::string there = top + "one.txt";
  QFile f(QString::fromStdString(there));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("same");
  f.close();
  one = tree.File("a/one.txt", "same");
  scan->Roots = {QString::fromStdString(tree.Root() + "a/"), QString::fromStdString(top)};
  scan->Execute();
  Tick(there);
  desktop.answer = IDYES;
  main->ReplaceWithLinksClick();
  ASSERT_EQ(desktop.boxes.size(), 2u);
  EXPECT_EQ(desktop.boxes[1].text,
            FailedLinks + Native(there) + " (die Kopie liegt auf einem anderen Dateisystem)");
  EXPECT_NE(InodeOf(there), InodeOf(one));
  ::umount2(top.c_str(), MNT_DETACH);
}

}  // namespace
