// SPDX-License-Identifier: GPL-3.0-or-later
// Why a copy could not be deleted, moved to the trash or replaced by a link: each refusal
// of the system has its German reason in the failure lists, and the copy stays as it was.
// The settings need root (file attributes, mounts, another user's view of the files).
#include "MarkingFixture.h"

#include <sys/fsuid.h>

namespace {

// Where the copies lie and what is done to them after the search.
struct Setting {
  const char* what;
  // Makes one.txt and two.txt (a copy) and returns their root folder.
  std::function<std::string(TempTree&)> make;
  // Before the search where it changes the files' change times, else after it.
  bool beforeSearch;
  std::function<void(const std::string& root)> spoil;
  std::function<void(const std::string& root)> undo;
  bool deleteFails;
  const char* trashReason;
  const char* linkReason;  // null: the link is made all the same
  bool asAnotherUser = false;
};

std::string Plain(TempTree& t) {
  t.File("a/one.txt", "same");
  t.File("b/two.txt", "same");
  return t.Root();
}

// A small ext4 file system of its own, mounted at a folder of t.
std::string Mounted(TempTree& t) {
  const std::string image = t.Root() + "image.ext4", top = t.Dir("mounted");
  if (std::system(("truncate -s 2M '" + image + "' && mkfs.ext4 -q -m 0 '" + image +
                   "' && mount -o loop '" + image + "' '" + top + "'")
                      .c_str()) != 0)
    return std::string();
  for (const char* folder : {"a", "b"})
    fs::create_directories(top + folder);
  for (const char* name : {"a/one.txt", "b/two.txt"}) {
    QFile f(QString::fromStdString(top + name));
    if (!f.open(QIODevice::WriteOnly))
      return std::string();
    f.write("same");
  }
  return top;
}

void Shell(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Files the other user may read and write, in folders it may enter: what it cannot do
// is then up to the folder of the copy.
std::function<void(const std::string&)> OthersView(mode_t folder, uid_t owner) {
  return [folder, owner](const std::string& root) {
    ::chmod(root.c_str(), 0755);
    ::chmod((root + "a").c_str(), 0755);
    ::chmod((root + "b").c_str(), folder);
    for (const char* name : {"a/one.txt", "b/two.txt"}) {
      ASSERT_EQ(::chown((root + name).c_str(), owner, owner), 0);
      ::chmod((root + name).c_str(), 0666);
    }
  };
}

std::vector<Setting> Settings() {
  const auto none = [](const std::string&) {};
  const auto unmount = [](const std::string& root) { ::umount2(root.c_str(), MNT_DETACH); };
  return {
      {"an unchangeable file", Plain, true,
       [](const std::string& r) { Shell("chattr +i '" + r + "b/two.txt'"); },
       [](const std::string& r) { Shell("chattr -i '" + r + "b/two.txt'"); }, true,
       "die Datei ist unveränderlich", "die Datei ist unveränderlich"},
      {"an append-only file", Plain, true,
       [](const std::string& r) { Shell("chattr +a '" + r + "b/two.txt'"); },
       [](const std::string& r) { Shell("chattr -a '" + r + "b/two.txt'"); }, true,
       "an die Datei darf nur angehängt werden", "an die Datei darf nur angehängt werden"},
      {"a read-only file system", Mounted, false,
       [](const std::string& r) { Shell("mount -o remount,ro '" + r + "'"); }, unmount, true,
       "das Dateisystem ist schreibgeschützt", "das Dateisystem ist schreibgeschützt"},
      {"a full disk", Mounted, false,
       [](const std::string& r) {
         // dd ends with an error once the disk is full, which is the point.
         (void)!std::system(("dd if=/dev/zero of='" + r + "fill' bs=4k 2>/dev/null").c_str());
       },
       unmount, false, "kein Platz mehr auf dem Datenträger", nullptr},
      {"a folder without write permission", Plain, true, OthersView(0755, 0), none, true,
       "keine Schreibberechtigung für das Verzeichnis",
       "keine Schreibberechtigung für das Verzeichnis", true},
      {"a sticky folder, the files another user's", Plain, true, OthersView(01777, 65533), none, true,
       "in diesem Verzeichnis darf nur der Besitzer die Datei entfernen",
       "in diesem Verzeichnis darf nur der Besitzer die Datei entfernen", true},
  };
}

class Reasons : public Trash {
protected:
  // Runs the command as user 65534 where the setting asks for another user: the file
  // system then checks that user's rights (and root's powers over files are dropped).
  void Run(const Setting& s, const std::function<void()>& command) {
    if (s.asAnotherUser) {
      ::setfsuid(65534);
      ::setfsgid(65534);
    }
    command();
    if (s.asAnotherUser) {
      ::setfsuid(0);
      ::setfsgid(0);
    }
  }
};

TEST_F(Reasons, EachRefusalIsListedWithItsReasonAndTheCopyStays) {
  if (!PrivateMounts())
    GTEST_SKIP() << "needs root";
  // The other user's trash: the test's home trash, open to it.
  for (const char* part : {"files", "info"})
    fs::create_directories(HomeTrash(part));
  for (const char* p : {"", ".local", ".local/share", ".local/share/Trash",
                        ".local/share/Trash/files", ".local/share/Trash/info"})
    ::chmod(QFile::encodeName(home_.filePath(QString::fromLatin1(p))).constData(), 0777);

  const QString failedLinks = QStringLiteral(
      "Folgende Dateien konnten nicht durch harte Verknüpfungen ersetzt werden:     \r\n\r\n");
  const QString failedTrash = QStringLiteral(
      "Folgende Dateien konnten nicht in den Papierkorb verschoben werden:     \r\n\r\n");
  enum Command { Delete, ToTrash, Link };
  for (const Setting& s : Settings())
    for (const Command command : {Delete, ToTrash, Link}) {
      SCOPED_TRACE(std::string(s.what) + (command == Delete    ? ", deleted"
                                          : command == ToTrash ? ", to the trash"
                                                               : ", linked"));
      TempTree t;
      const std::string root = s.make(t);
      ASSERT_FALSE(root.empty());
      one = root + "a/one.txt";
      two = root + "b/two.txt";
      if (s.beforeSearch)
        s.spoil(root);
      scan->Roots = {QString::fromStdString(root)};
      scan->Execute();
      ASSERT_NE(Row(two), NoNode);
      if (!s.beforeSearch)
        s.spoil(root);
      Tick(two);
      desktop.boxes.clear();
      desktop.answer = IDYES;
      app.Forms().OptionsForm->UseTrash->setChecked(command == ToTrash);
      Run(s, [&] {
        if (command == Link)
          main->ReplaceWithLinksClick();
        else
          main->DeleteSelectedClick();
      });
      const char* reason = command == Link      ? s.linkReason
                           : command == ToTrash ? s.trashReason
                           : s.deleteFails      ? ""
                                                : nullptr;
      if (!reason) {
        EXPECT_EQ(desktop.boxes.size(), 1u) << desktop.boxes.back().text.toStdString();
        EXPECT_TRUE(command == Delete ? !Exists(two) : InodeOf(two) == InodeOf(one));
      } else {
        ASSERT_EQ(desktop.boxes.size(), 2u);
        const QString line =
            command == Delete ? Native(two) : Native(two) + " (" + QString::fromUtf8(reason) + ")";
        EXPECT_EQ(desktop.boxes[1].text, (command == Delete   ? FailedHead
                                          : command == ToTrash ? failedTrash
                                                               : failedLinks) +
                                             line);
        EXPECT_EQ(Contents(two), "same");
        EXPECT_NE(InodeOf(two), InodeOf(one));
        EXPECT_TRUE(Leftovers(root + "b").empty());
      }
      s.undo(root);
    }
}

// Copies that cannot take a link, one after the other in a group: each refusal is found
// before the copy that stays gains a name, so it stays as it was, and every copy gets its
// own reason, whatever was tried before it.
TEST_F(Reasons, RefusedLinksLeaveTheCopyThatStaysAsItWas) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root";
  TempTree t;
  const std::string kept = t.File("a/f.dat", "same"), owner = t.File("b/f.dat", "same");
  const std::string fixed = t.File("c/f.dat", "same"), rights = t.File("d/f.dat", "same");
  ASSERT_EQ(::chown(owner.c_str(), 65534, 65534), 0);
  Shell("chattr +i '" + fixed + "'");
  ASSERT_EQ(::chmod(rights.c_str(), 0640), 0);
  SearchFolder(t);
  scan->SortBy(colDir, SortDirection::Ascending);
  for (const std::string& path : {owner, fixed, rights})
    Tick(path);
  struct stat before {}, after {};
  ASSERT_EQ(::stat(kept.c_str(), &before), 0);
  desktop.boxes.clear();
  desktop.answer = IDYES;
  main->ReplaceWithLinksClick();
  ASSERT_EQ(::stat(kept.c_str(), &after), 0);
  Shell("chattr -i '" + fixed + "'");
  ASSERT_EQ(desktop.boxes.size(), 2u);
  const QString others = " (andere Besitzer oder Rechte als die verbleibende Kopie)";
  EXPECT_EQ(desktop.boxes[1].text,
            "Folgende Dateien konnten nicht durch harte Verknüpfungen ersetzt werden:     "
            "\r\n\r\n" +
                Native(owner) + others + "\r\n" + Native(fixed) +
                " (die Datei ist unveränderlich)\r\n" + Native(rights) + others);
  EXPECT_EQ(after.st_nlink, 1u);
  EXPECT_EQ(Nanoseconds(after.st_ctim), Nanoseconds(before.st_ctim));
  for (const char* folder : {"b", "c", "d"})
    EXPECT_TRUE(Leftovers(t.Root() + folder).empty()) << folder;
}

}  // namespace
