// SPDX-License-Identifier: GPL-3.0-or-later
// The search dialog and the mount table behind its drive list, driven through the real
// widgets with made-up mount tables.
#include "../support/DeadMount.h"
#include "../support/TempTree.h"
#include "app/Application.h"
#include "engine/MountInfo.h"
#include "engine/MyScanObject.h"
#include "engine/ProgressDisplay.h"
#include "platform/DriveList.h"
#include "platform/TreeList.h"
#include "windows/f_Main.h"
#include "windows/f_SearchDialog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The kernel's escaping of mount points and sources.
std::string Escaped(const std::string& s) {
  // Each space, tab, newline and backslash becomes a backslash and three octal digits, and every
  // other byte stays as it is, so "/mnt/my disk" becomes "/mnt/my\040disk", as in SampleTable. The
  // backslash is escaped too, or a path that really holds "\040" would be read back as a space.
  std::string out;
  for (const char c : s) {
    switch (c) {
    case ' ':
      out += "\\040";
      break;
    case '\t':
      out += "\\011";
      break;
    case '\n':
      out += "\\012";
      break;
    case '\\':
      out += "\\134";
      break;
    default:
      out += c;
    }
  }
  return out;
}

// Builds one mountinfo line: a new id, parent 1, device 8:1 and root "/", then the escaped point,
// the options, one optional field, the "-" separator, the type, the escaped source and the super
// options, ending in a newline so that lines can be joined with +.
std::string Line(const std::string& point, const std::string& type, const std::string& source) {
  // The counter is shared by every call in the run, so ids start at 101 and depend on call order;
  // no test here compares them.
  static int id = 100;
  return std::to_string(++id) + " 1 8:1 / " + Escaped(point) + " rw,relatime shared:1 - " + type +
         " " + Escaped(source) + " rw\n";
}

// ---------------------------------------------------------------------------------------
// Mount table

const char* const SampleTable =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
    "35 22 0:40 / /mnt/nas rw shared:13 master:2 - nfs4 server:/export rw\n"
    "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
    "24 22 0:22 / /sys rw shared:7 - sysfs sysfs rw\n"
    "25 24 0:23 / /sys/fs/cgroup rw shared:8 - cgroup2 cgroup2 rw\n"
    "26 22 0:5 / /dev rw shared:2 - devtmpfs udev rw,size=8M\n"
    "27 26 0:24 / /dev/pts rw shared:3 - devpts devpts rw\n"
    "28 26 0:25 / /dev/shm rw shared:4 - tmpfs tmpfs rw\n"
    "29 22 0:26 / /run rw shared:5 - tmpfs tmpfs rw\n"
    "30 29 0:27 / /run/user/1000 rw shared:6 - tmpfs tmpfs rw\n"
    "31 22 0:28 / /tmp rw shared:9 - tmpfs tmpfs rw\n"
    "32 22 8:1 / /boot/efi rw shared:10 - vfat /dev/sda1 rw\n"
    "33 22 8:17 / /media/anna/STICK rw shared:11 - vfat /dev/sdb1 rw\n"
    "34 22 11:0 / /media/anna/CD ro shared:12 - iso9660 /dev/sr0 ro\n"
    "36 22 0:41 / /mnt/share rw - cifs //server/share\\040two rw\n"
    "37 22 0:42 / /home/anna/remote rw - fuse.sshfs anna@host: rw\n"
    "38 22 8:33 / /mnt/my\\040disk rw - ext4 /dev/sdc1 rw\n"
    "39 22 7:3 / /snap/core/123 ro - squashfs /dev/loop3 ro\n"
    "40 30 0:43 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "41 22 0:44 / /mnt/auto rw - autofs systemd-1 rw\n"
    "42 22 8:2 /srv /srv/data rw - ext4 /dev/sda2 rw\n"
    "43 22 8:2 /etc/hostname /etc/hostname rw - ext4 /dev/sda2 rw\n"
    "44 22 0:45 / /var/lib/docker/overlay2/abc/merged rw - overlay overlay rw\n"
    "45 22 8:49 / /mnt/stack rw - ext4 /dev/sdd1 rw\n"
    "46 45 0:46 / /mnt/stack rw - nfs srv:/x rw\n"
    "a line that is no mount\n"
    "47 22 8:65 / /mnt/back\\134slash\\011tab rw - ext4 /dev/sde1 rw\n"
    "48 22 0:48 / /home/anna/vault rw - fuse.gocryptfs /home/anna/.vault rw\n"
    "49 22 0:49 / /tmp/.mount_AppXyz ro - fuse.AppXyz AppXyz ro\n"
    "50 22 0:50 / /mnt/dav rw - fuse http://dav.example.org/ rw";  // no final newline

// The faked table together with the set its probes write to, so that a test can see afterwards
// which mount points were asked about.
struct Probed {
  std::shared_ptr<std::set<std::string>> touched;  // mount points asked about
  DriveList table;
};

// A table whose answers are made up: /dev/sdb1 is removable, /dev/sdc1 is called
// "Daten", /etc/hostname is a file, every folder holds 1000 bytes.
Probed SampleProbes(std::string text) {
  // The lambdas hold copies of this pointer, so every copy of the table, such as the one put into
  // form->Mounts, writes to the same set.
  auto touched = std::make_shared<std::set<std::string>>();
  DriveList table = DriveList::Fake(std::move(text));
  // IsRemovable and LabelOf get the device, not the mount point, and note nothing; only IsFolder
  // and CapacityOf count as touching a mount.
  table.IsRemovable = [](const std::string& device) { return device == "/dev/sdb1"; };
  table.LabelOf = [](const std::string& device) {
    return device == "/dev/sdc1" ? QStringLiteral("Daten") : QString();
  };
  table.IsFolder = [touched](const std::string& point) {
    touched->insert(point);
    // Only "/etc/hostname" is not a folder, so a bind-mounted file is left out of the expected
    // drives.
    return point != "/etc/hostname";
  };
  table.CapacityOf = [touched](const std::string& point) {
    touched->insert(point);
    return int64_t(1000);
  };
  return {touched, table};
}

// The expected list is sorted by mount point, not by table order. Pseudo file systems, the tmpfs
// mounts under /dev and /run, the squashfs, the autofs, the gvfs and AppXyz fuse mounts, the line
// that is no mount and the mounted file do not appear. Types seen here: tmpfs at /tmp is a RAM
// disk, iso9660 a CD-ROM, /dev/sdb1 removable, nfs, cifs, sshfs and plain fuse remote, and
// gocryptfs fixed.
TEST(DriveList, ListsDrivesInMountPointOrderWithTheirTypes) {
  Probed p = SampleProbes(SampleTable);
  std::vector<std::pair<std::string, uint32_t>> got;
  for (const MountEntry& e : p.table.Drives())
    got.emplace_back(e.MountPoint, e.DriveType);
  const std::vector<std::pair<std::string, uint32_t>> expected = {
      {"/", DRIVE_FIXED},
      {"/boot/efi", DRIVE_FIXED},
      {"/home/anna/remote", DRIVE_REMOTE},
      {"/home/anna/vault", DRIVE_FIXED},
      {"/media/anna/CD", DRIVE_CDROM},
      {"/media/anna/STICK", DRIVE_REMOVABLE},
      {"/mnt/back\\slash\ttab", DRIVE_FIXED},
      {"/mnt/dav", DRIVE_REMOTE},
      {"/mnt/my disk", DRIVE_FIXED},
      {"/mnt/nas", DRIVE_REMOTE},
      {"/mnt/share", DRIVE_REMOTE},
      {"/mnt/stack", DRIVE_REMOTE},  // the mount on top hides the one below
      {"/srv/data", DRIVE_FIXED},
      {"/tmp", DRIVE_RAMDISK},
      {"/var/lib/docker/overlay2/abc/merged", DRIVE_FIXED},
  };
  // Pairs make a failure show the point and its type together.
  EXPECT_EQ(got, expected);
}

// Each of the six listed points is a network or fuse mount whose probes must never run. The loop
// then ties MayHang to whether a probe ran for the point.
TEST(DriveList, NeverTouchesNetworkOrFuseMountsAndReadsTheRestSafely) {
  Probed p = SampleProbes(SampleTable);
  const std::vector<MountEntry> drives = p.table.Drives();
  for (const char* point : {"/home/anna/remote", "/home/anna/vault", "/mnt/nas", "/mnt/share",
                            "/mnt/stack", "/mnt/dav"})
    EXPECT_EQ(p.touched->count(point), 0u) << point;
  for (const MountEntry& e : drives) {
    // An unprobed mount must be marked MayHang and have -1 as its unread size. A probed one has
    // the 1000 bytes the fake reports, so a fixed gocryptfs mount still counts as one that may
    // hang.
    const bool hangs = p.touched->count(e.MountPoint) == 0;
    EXPECT_EQ(e.MayHang, hangs) << e.MountPoint;
    EXPECT_EQ(e.Capacity, hangs ? -1 : 1000) << e.MountPoint;
    EXPECT_EQ(e.Label, e.MountPoint == "/mnt/my disk" ? QStringLiteral("Daten") : QString());
  }
  // In sorted order, index 10 is /mnt/share. Its source "//server/share\040two" comes back with
  // the escape decoded.
  EXPECT_EQ(drives.size(), 15u);
  EXPECT_EQ(drives[10].Source, "//server/share two");
}

// Only a backslash followed by three octal digits is decoded. "\08" stays because 8 is not octal,
// and "\04" at the end stays because only two digits follow.
TEST(DriveList, DecodesOctalEscapesOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/mnt/a\\040b", "/mnt/a b"},     {"/mnt/a\\134\\011\\012", "/mnt/a\\\t\n"},
      {"/mnt/a\\08", "/mnt/a\\08"},  // 8 is no octal digit
      {"/mnt/end\\04", "/mnt/end\\04"}, {"/mnt/plain", "/mnt/plain"},
  };
  for (const auto& [field, decoded] : cases)
    EXPECT_EQ(UnescapeMountField(field), decoded) << field;
}

// ---------------------------------------------------------------------------------------
// The dialog

// Notes what the engine was given when the search started, and that it started.
class StartRecorder : public SilentDisplay {
public:
  // Runs when the engine starts a search. The roots are copied now because scan->Roots is empty
  // once the search is over, and the dialog's visibility shows whether it was hidden before the
  // progress window came up.
  void ShowProgressWindow() override {
    ++starts;
    roots = scan->Roots;
    dialogVisible = form->isVisible();
  }
  // Lets a test react to a status text while the search is running, for example by stopping it.
  void ShowStatus(const QString& text) override {
    if (onStatus)
      onStatus(text);
  }
  std::function<void(const QString&)> onStatus;
  TScanObject* scan = nullptr;
  TSearchForm* form = nullptr;
  int starts = 0;
  QStringList roots;
  // Starts true, so a search that never reaches ShowProgressWindow cannot pass a check that the
  // dialog was hidden.
  bool dialogVisible = true;
};

// recorder is declared before app, so it is destroyed after it; the scan object holds a pointer to
// it from SetDisplay.
class SearchDialog : public ::testing::Test {
protected:
  void SetUp() override {
    form = app.Forms().SearchForm;
    scan = &app.Forms().MainForm->ScanObject();
    recorder.scan = scan;
    recorder.form = form;
    scan->SetDisplay(&recorder);
    // By default the table is empty, so no test lists the mounts of the machine it runs on.
    form->Mounts = DriveList::Fake("");
  }

  void UseTable(std::string text) { form->Mounts = DriveList::Fake(std::move(text)); }

  void Show() {
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  }

  // Texts and Ticks read column 0 of this model, one entry per drive row.
  QAbstractItemModel* Rows() { return form->DriveView->model(); }

  QStringList Texts() {
    QStringList texts;
    for (int r = 0; r < Rows()->rowCount(); ++r)
      texts << Rows()->index(r, 0).data().toString();
    return texts;
  }

  std::vector<bool> Ticks() {
    std::vector<bool> ticks;
    for (int r = 0; r < Rows()->rowCount(); ++r)
      ticks.push_back(Rows()->index(r, 0).data(Qt::CheckStateRole).value<Qt::CheckState>() ==
                      Qt::Checked);
    return ticks;
  }

  // As the user does it from the keyboard: go to the row, press Space.
  void Toggle(int row) {
    // Space toggles the current row, so the row must be made current first.
    form->DriveView->setCurrentIndex(Rows()->index(row, 0));
    QTest::keyClick(form->DriveView, Qt::Key_Space);
  }

  // Triggers a popup item by its object name, as choosing it from the menu would; a missing name
  // fails the test instead of crashing.
  void Command(const char* name) {
    QAction* action = form->findChild<QAction*>(name);
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
  }

  // Clicks the centre of the tab, so the page changes through the tab bar as it would for a user.
  // The assertion stops the test if the click missed.
  void ShowPage(int page) {
    QTabBar* bar = form->findChild<QTabWidget*>("PageControl")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    ASSERT_EQ(form->PageControl->currentIndex(), page);
  }

  void ClickOK() { QTest::mouseClick(form->findChild<QPushButton*>("ButtonOK"), Qt::LeftButton); }

  StartRecorder recorder;
  TApplication app;
  TSearchForm* form = nullptr;
  TScanObject* scan = nullptr;
};

// Three folders of a temporary tree mounted as drives c, d and e, holding 2, 1 and 3 files.
class SearchDialogOnFolders : public SearchDialog {
protected:
  // Drive c holds 2 files, d holds 1 and e holds 3. The table lists e, c, d, so the dialog has to
  // sort them; d is a CD-ROM by its iso9660 type.
  void SetUp() override {
    SearchDialog::SetUp();
    tree.File("c/one", "a");
    tree.File("c/two", "bb");
    tree.File("d/x", "ccc");
    for (const char* name : {"e/1", "e/2", "e/3"})
      tree.File(name, name);
    UseTable(Line(Point("e"), "ext4", "/dev/sde1") + Line(Point("c"), "ext4", "/dev/sdc1") +
             Line(Point("d"), "iso9660", "/dev/sr0"));
  }
  // Point is the mount point without a slash. Root adds the slash that the engine's roots carry,
  // and Folder is the plain path used on the folder page.
  std::string Point(const char* name) { return tree.Root() + name; }
  QString Root(const char* name) { return QString::fromStdString(tree.Root() + name + "/"); }
  QString Folder(const char* name) { return QString::fromStdString(tree.Root() + name); }

  TempTree tree;
};

TEST_F(SearchDialog, ShowsTheDesignedControls) {
  EXPECT_EQ(form->windowTitle(), "Suchen...");
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(form->findChild<QLabel*>("DescriptionLabel")->text(),
            "Wählen Sie hier die Laufwerke oder Verzeichnisse aus, die Sie durchsuchen möchten "
            "und bestätigen Sie anschließend mit 'OK'.");
  auto* pages = form->findChild<QTabWidget*>("PageControl");
  ASSERT_EQ(pages->count(), 2);
  EXPECT_EQ(pages->tabText(0), "Laufwerke");
  EXPECT_EQ(pages->tabText(1), "Verzeichnisse");
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(pages->widget(0)->findChild<TreeList*>("DriveView"), form->DriveView);
  EXPECT_NE(pages->widget(1)->findChild<QTreeView*>("FolderTreeView"), nullptr);
  EXPECT_EQ(form->findChild<QPushButton*>("ButtonOK")->text(), "OK");
  EXPECT_EQ(form->findChild<QPushButton*>("ButtonCancel")->text(), "Abbrechen");
  QStringList items;
  for (QAction* a : form->findChild<QMenu*>("PopupMenu")->actions())
    items << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + ' ' + a->text());
  EXPECT_EQ(items, QStringList({"PSelectHDD Festplatten auswählen", "PSelectAll Alles auswählen",
                                "-", "PUnSelectAll Nichts auswählen"}));
}

// A row shows the label, or else the last part of the mount point, with "Dateisystem" for "/".
// After that comes the mount point in parentheses and, for probed mounts only, " – " and the size.
// The nfs4 mount gets no size and is never probed.
TEST_F(SearchDialog, RowsShowLabelOrNameMountPointAndSizeOfSafeMounts) {
  Probed p = SampleProbes(Line("/mnt/nas", "nfs4", "srv:/x") + Line("/", "ext4", "/dev/sda2") +
                          Line("/mnt/my disk", "ext4", "/dev/sdc1") +
                          Line("/mnt/archiv", "xfs", "/dev/sdf1"));
  form->Mounts = p.table;
  Show();
  const QString size = QStringLiteral(" – ") + FormatSize(1000);
  EXPECT_EQ(Texts(), QStringList({"Dateisystem (/)" + size, "archiv (/mnt/archiv)" + size,
                                  "Daten (/mnt/my disk)" + size, "nas (/mnt/nas)"}));
  EXPECT_EQ(p.touched->count("/mnt/nas"), 0u);
  EXPECT_EQ(Ticks(), std::vector<bool>(4, false));
}

// After sorting, the rows are /mnt/c (ext4), /mnt/d (CD-ROM) and /mnt/z (nfs).
TEST_F(SearchDialog, ContextMenuTicksHardDisksAllOrNone) {
  UseTable(Line("/mnt/c", "ext4", "/dev/sdc1") + Line("/mnt/d", "iso9660", "/dev/sr0") +
           Line("/mnt/z", "nfs", "srv:/z"));
  Show();
  struct Case {
    std::vector<int> toggled;    // rows ticked or unticked by hand first
    std::vector<bool> afterHdd;  // after "Festplatten auswählen"
  };
  // "Festplatten auswählen" turns rows 0 and 2 on. It never turns a tick off, so a CD row ticked
  // by hand and rows that were already ticked stay ticked.
  const Case cases[] = {
      {{}, {true, false, true}},
      {{1}, {true, true, true}},  // a ticked CD-ROM stays ticked
      {{0, 2}, {true, false, true}},
  };
  for (const Case& c : cases) {
    Command("PUnSelectAll");
    for (int row : c.toggled)
      Toggle(row);
    Command("PSelectHDD");
    EXPECT_EQ(Ticks(), c.afterHdd);
  }
  Command("PSelectAll");
  EXPECT_EQ(Ticks(), std::vector<bool>(3, true));
  Command("PUnSelectAll");
  EXPECT_EQ(Ticks(), std::vector<bool>(3, false));
}

// Showing a visible dialog again keeps its ticks. Only a new showing after Cancel rebuilds the
// list from the new table, sorted and unticked.
TEST_F(SearchDialog, EveryShowingBuildsAFreshUntickedList) {
  UseTable(Line("/mnt/a", "ext4", "/dev/sda1") + Line("/mnt/b", "ext4", "/dev/sdb1"));
  Show();
  Command("PSelectAll");
  form->show();  // already visible: only brought to the front
  EXPECT_EQ(Ticks(), std::vector<bool>(2, true));
  QTest::mouseClick(form->findChild<QPushButton*>("ButtonCancel"), Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(recorder.starts, 0);

  UseTable(Line("/mnt/b", "ext4", "/dev/sdb1") + Line("/mnt/a", "ext4", "/dev/sda1") +
           Line("/mnt/c", "ext4", "/dev/sdc1"));
  Show();
  EXPECT_EQ(Texts(), QStringList({"a (/mnt/a)", "b (/mnt/b)", "c (/mnt/c)"}));
  EXPECT_EQ(Ticks(), std::vector<bool>(3, false));
}

// The rows are sorted c, d, e, so row 2 is e and row 0 is c. The roots follow list order, not tick
// order, and 5 files are found (2 in c plus 3 in e).
TEST_F(SearchDialogOnFolders, OkSearchesTickedDrivesInListOrder) {
  Show();
  Toggle(2);  // e first, then c
  Toggle(0);
  ClickOK();
  EXPECT_EQ(recorder.starts, 1);
  EXPECT_EQ(recorder.roots, QStringList({Root("c"), Root("e")}));
  EXPECT_FALSE(recorder.dialogVisible);
  EXPECT_EQ(scan->FilesFound, 5);
  EXPECT_TRUE(scan->Roots.isEmpty());
  EXPECT_FALSE(form->isVisible());
}

// A drive whose server never answers (a FUSE mount that nobody serves), ticked with
// another and searched: the other is searched, the search says that it waits for the dead
// one, and Stop (here: as the status shows) ends the wait. Whatever waits on the mount
// instead is cut loose by the mount's watchdog.
TEST_F(SearchDialogOnFolders, ADriveThatNeverAnswersHangsNothing) {
  // An unserved FUSE mount at nas. Cut() tells whether its watchdog had to cut loose something
  // that was waiting on it.
  const DeadMount server(tree.Dir("nas"));
  if (!server.Mounted())
    GTEST_SKIP() << "mounting FUSE needs root and /dev/fuse";
  UseTable(Line(Point("c"), "ext4", "/dev/sdc1") + Line(Point("nas"), "fuse", "tavinor-test"));
  QString waiting;
  // Setting Stopped when the waiting text appears ends the wait, as Stop would.
  recorder.onStatus = [&](const QString& text) {
    if (text.startsWith("Warte auf")) {
      waiting = text;
      scan->Stopped = true;
    }
  };
  Show();
  Toggle(0);
  Toggle(1);
  ClickOK();
  EXPECT_EQ(recorder.roots, QStringList({Root("c"), Root("nas")}));
  EXPECT_EQ(waiting, "Warte auf Antwort von \"" + Root("nas") + "\"...");
  // Only the two files on c are counted; nothing comes from the dead mount.
  EXPECT_EQ(scan->FilesFound, 2);
  EXPECT_TRUE(scan->Stopped);
  EXPECT_FALSE(server.Cut()) << "the search waited on the mount";
}

TEST_F(SearchDialogOnFolders, TheActivePageDecidesWhatIsSearched) {
  struct Case {
    int page;
    QStringList roots;
    int64_t files;
  };
  // On the folder page the selected folder e is searched (3 files) and the ticked drive is
  // ignored. On the drive page the ticked c is searched (2 files) and the folder is ignored.
  const Case cases[] = {
      {1, {Folder("e")}, 3},
      {0, {Root("c")}, 2},
  };
  for (const Case& c : cases) {
    // Each showing rebuilds the list unticked, so Toggle(0) ticks c afresh in every case.
    Show();
    Toggle(0);
    ShowPage(c.page);
    form->SelectFolder(Folder("e"));
    recorder.starts = 0;
    ClickOK();
    EXPECT_EQ(recorder.starts, 1);
    EXPECT_EQ(recorder.roots, c.roots);
    EXPECT_EQ(scan->FilesFound, c.files);
  }
}

TEST_F(SearchDialogOnFolders, FolderPageWithoutAFolderOrWithAVanishedOneSearchesNothing) {
  const std::string gone = tree.Dir("gone/deeper");
  tree.File("gone/deeper/file", "x");
  struct Case {
    QString selected;
    bool removeBeforeOk;
  };
  const Case cases[] = {
      {QString(), false},
      {QString::fromStdString(gone).chopped(1), true},
  };
  for (const Case& c : cases) {
    Show();
    ShowPage(1);
    form->SelectFolder(c.selected);
    ASSERT_EQ(form->SelectedFolder(), c.selected);
    if (c.removeBeforeOk)
      std::filesystem::remove_all(tree.Root() + "gone");
    recorder.starts = 0;
    // -1 proves that the search set the count itself, even when it finds nothing.
    scan->FilesFound = -1;
    ClickOK();
    EXPECT_EQ(recorder.starts, 1);
    // Even an empty or vanished folder is handed on as the only root, and the search finds 0
    // files.
    EXPECT_EQ(recorder.roots, QStringList{c.selected});
    EXPECT_EQ(scan->FilesFound, 0);
    EXPECT_FALSE(form->isVisible());
  }
}

TEST_F(SearchDialogOnFolders, SelectFolderPicksTheDeepestExistingFolder) {
  tree.Dir("e/inner");
  // SelectFolder walks up to the deepest part that exists and is a folder: "missing/deeper" falls
  // back to inner, a path below the file e/1 falls back to e, a slash at the end is dropped and an
  // empty path stays empty.
  const std::vector<std::pair<QString, QString>> cases = {
      {Folder("e/inner"), Folder("e/inner")},
      {Folder("e/inner/missing/deeper"), Folder("e/inner")},
      {Folder("e/1/not-a-folder"), Folder("e")},
      {Folder("c") + '/', Folder("c")},
      {QString(), QString()},
  };
  for (const auto& [path, picked] : cases) {
    form->SelectFolder(path);
    EXPECT_EQ(form->SelectedFolder(), picked) << path.toStdString();
  }
}

// Return in the drive list neither presses OK nor hides the dialog. Escape hides it without
// starting a search or setting roots.
TEST_F(SearchDialogOnFolders, EscapeInTheDriveListOnlyHidesAndEnterDoesNothing) {
  Show();
  Toggle(0);
  form->DriveView->setFocus();
  QTest::keyClick(form->DriveView, Qt::Key_Return);
  EXPECT_TRUE(form->isVisible());
  QTest::keyClick(form->DriveView, Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(recorder.starts, 0);
  EXPECT_TRUE(scan->Roots.isEmpty());
}

TEST_F(SearchDialog, ResizingKeepsTheButtonsUnderTheTabControl) {
  UseTable(Line("/mnt/a", "ext4", "/dev/sda1"));
  Show();
  struct Case {
    QSize size;  // empty: as first shown
    int page;    // shown while resizing
  };
  for (const Case& c : {Case{{}, 0}, Case{{640, 500}, 0}, Case{{900, 720}, 1}}) {
    form->PageControl->setCurrentIndex(c.page);
    if (!c.size.isEmpty()) {
      form->resize(c.size);
      QApplication::processEvents();
      ASSERT_EQ(form->size(), c.size);
    }
    const QSize client = form->size();
    const QRect tabs = form->PageControl->geometry();
    const QRect ok = form->ButtonOK->geometry();
    const QRect cancel = form->ButtonCancel->geometry();
    // The tabs sit at (12,60) and are 24 pixels narrower and 125 lower than the window. At 640x500
    // they are 616x375, so Cancel's top is 60+375+8 = 443.
    EXPECT_EQ(tabs, QRect(12, 60, client.width() - 24, client.height() - 125));
    EXPECT_EQ(cancel.top(), tabs.top() + tabs.height() + 8);
    // Cancel's right edge lies one pixel past the tabs' right edge, and OK sits 5 pixels to its
    // left at the same height.
    EXPECT_EQ(cancel.x() + cancel.width(), tabs.x() + tabs.width() + 1);
    EXPECT_EQ(ok.top(), cancel.top());
    EXPECT_EQ(ok.x() + ok.width(), cancel.x() - 5);
    EXPECT_EQ(ok.size(), QSize(110, 25));

    // Page 0 is shown again, so the first sheet has its laid-out size before the drive view is
    // measured.
    form->PageControl->setCurrentIndex(0);
    const QSize page = form->SheetOne->size();
    // Both views are inset 8 pixels on the page, and the drive view's first column leaves 35
    // pixels of its width free.
    EXPECT_EQ(form->DriveView->geometry(), QRect(8, 8, page.width() - 16, page.height() - 16));
    EXPECT_EQ(form->DriveView->columnWidth(0), form->DriveView->width() - 35);
    EXPECT_EQ(form->FolderTreeView->geometry(), QRect(QPoint(8, 8), form->DriveView->size()));
  }
}

TEST_F(SearchDialog, CannotBeMadeSmallerThan550x450) {
  Show();
  form->resize(300, 200);
  QApplication::processEvents();
  // The window keeps its minimum size even when a smaller one is asked for.
  EXPECT_EQ(form->size(), QSize(550, 450));
}

TEST_F(SearchDialog, OpensCentredOverTheMainWindowOnlyTheFirstTime) {
  app.Forms().MainForm->move(100, 80);
  Show();
  // The first showing centres the dialog over the main window.
  EXPECT_EQ(form->frameGeometry().center(), app.Forms().MainForm->frameGeometry().center());
  form->move(30, 40);
  QApplication::processEvents();
  const QPoint placed = form->pos();
  form->CloseClick();
  Show();
  // After moving it and closing it, the next showing keeps the place the user gave it.
  EXPECT_EQ(form->pos(), placed);
}

}  // namespace
namespace {
// The folder tree opens a level at a time, which past a few hundred levels takes minutes:
// a folder a thousand levels deep is picked at its ancestor two hundred levels down.
TEST_F(SearchDialogOnFolders, AFolderFarTooDeepIsPickedAtTheDeepestLevelShown) {
  const std::string top = tree.Dir("tief");
  // Each level is made and opened relative to the one before, so every call resolves a single "d"
  // and never the whole path.
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 0; level < 1000; ++level) {
    ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
    const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  ::close(fd);
  // deep is top plus 1000 "d/" levels. shown gets "d/" levels until it has 200 path components: if
  // top is "/tmp/x/tief/", that is 3 components and 197 levels. chopped(1) drops the slash at the
  // end.
  std::string deep = top, shown;
  for (int level = 0; level < 1000; ++level)
    deep += "d/";
  const QStringList levels = QString::fromStdString(top).split(u'/', Qt::SkipEmptyParts);
  shown = top;
  for (qsizetype level = levels.size(); level < 200; ++level)
    shown += "d/";
  form->SelectFolder(QString::fromStdString(deep));
  EXPECT_EQ(form->SelectedFolder(), QString::fromStdString(shown).chopped(1));
}
}  // namespace
