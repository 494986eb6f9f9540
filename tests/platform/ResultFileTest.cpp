// SPDX-License-Identifier: GPL-3.0-or-later
// Saved results on disk: every field back as it was written, files that are no such result
// refused whole, and a save that fails leaves no half file and an older result whole.
#include "../support/FileSizeLimit.h"
#include "../support/TempTree.h"
#include "platform/ResultFile.h"
#include "platform/ResultSeal.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Builds one saved member in folder dir. The inode also shifts the time fields: inode 11 adds 11 %
// 7 = 4 to Created (45127.123456789012) and 11 % 5 = 1 to Modified (45201.987654321098), so
// members of one group differ in every time field.
SavedMember Member(const SharedFolder& dir, std::string_view name, uint64_t inode, int64_t size,
                   bool ticked, bool isProtected) {
  SavedMember m;
  m.Record.Dir = dir;
  m.Record.Name = SharedBytes(name);
  m.Record.Inode = inode;
  m.Record.Size = size;
  // Fractions of a day that a float would not keep.
  m.Record.Created = 45123.123456789012 + double(inode % 7);
  m.Record.Modified = 45200.987654321098 + double(inode % 5);
  // Adding the inode keeps each member's Changed distinct. The base is already above 2^53, so
  // passing it through a double would lose its last digits and the round trip would fail.
  m.Record.Changed = 1700000000123456789 + int64_t(inode);
  m.Ticked = ticked;
  m.Protected = isProtected;
  return m;
}

// Groups with ticks and protected members, names and folders that are not UTF-8, a name
// with a line break, devices and inodes beyond the signed range, an empty file's group.
SavedResult Sample() {
  // A SharedFolder carries a path, a device and an inode, and ExpectSame compares all three. Two
  // folders with the same path but another device or inode must therefore come back as separate
  // records.
  const SharedFolder photos("/home/anna/Fotos/", 2049, 131073);
  // The bytes 0xff 0xfe are not valid UTF-8, and the path also holds a line break, so the file has
  // to store and return raw bytes rather than text.
  const SharedFolder odd(
      "/home/anna/\xff\xfe"
      "Ordner\n/",
      2049, 77);
  // The same path seen as another folder (another mount in its place): kept apart.
  const SharedFolder again("/home/anna/Fotos/", 0xFFFFFFFFFFFFFF00ULL, 9);
  SavedResult r;
  r.FilesFound = 12345;
  r.ComparedCount = 678;
  r.ElapsedSeconds = 91;
  // The first group has three members of size 5000, one in each folder. The middle member's inode
  // lies above INT64_MAX and its name holds a lone byte 0xe9, which is not valid UTF-8.
  r.Groups.push_back({5000,
                      {Member(photos, "Bild.png", 11, 5000, false, false),
                       Member(odd, "caf\xe9.png", 0xFFFFFFFFFFFFFFF0ULL, 5000, true, false),
                       Member(again, "Bild (1).png", 12, 5000, true, true)}});
  // The second group is an empty file's group of size 0. Both members share the photos folder,
  // which the round-trip test uses to check that members read back share one folder record.
  r.Groups.push_back({0,
                      {Member(photos, "leer", 13, 0, false, true),
                       Member(photos, "zwei\nZeilen", 14, 0, true, false)}});
  return r;
}

// Compares two results field by field, with members in their written order; the streamed "g/m"
// names the failing member. The ASSERTs on group and member counts end the comparison early, so a
// count mismatch is reported once instead of as an out-of-range read.
void ExpectSame(const SavedResult& a, const SavedResult& b) {
  EXPECT_EQ(a.FilesFound, b.FilesFound);
  EXPECT_EQ(a.ComparedCount, b.ComparedCount);
  EXPECT_EQ(a.ElapsedSeconds, b.ElapsedSeconds);
  ASSERT_EQ(a.Groups.size(), b.Groups.size());
  for (size_t g = 0; g < a.Groups.size(); ++g) {
    EXPECT_EQ(a.Groups[g].Size, b.Groups[g].Size) << g;
    ASSERT_EQ(a.Groups[g].Members.size(), b.Groups[g].Members.size()) << g;
    for (size_t m = 0; m < a.Groups[g].Members.size(); ++m) {
      const SavedMember& x = a.Groups[g].Members[m];
      const SavedMember& y = b.Groups[g].Members[m];
      const std::string at = std::to_string(g) + "/" + std::to_string(m);
      EXPECT_EQ(x.Record.Dir.view(), y.Record.Dir.view()) << at;
      EXPECT_EQ(x.Record.Dir.Device(), y.Record.Dir.Device()) << at;
      EXPECT_EQ(x.Record.Dir.Inode(), y.Record.Dir.Inode()) << at;
      EXPECT_EQ(x.Record.Name.view(), y.Record.Name.view()) << at;
      EXPECT_EQ(x.Record.Inode, y.Record.Inode) << at;
      EXPECT_EQ(x.Record.Size, y.Record.Size) << at;
      EXPECT_EQ(x.Record.Created, y.Record.Created) << at;  // exactly: the proof needs it
      EXPECT_EQ(x.Record.Modified, y.Record.Modified) << at;
      EXPECT_EQ(x.Record.Changed, y.Record.Changed) << at;
      EXPECT_EQ(x.Ticked, y.Ticked) << at;
      EXPECT_EQ(x.Protected, y.Protected) << at;
    }
  }
}

// Runs SQL on a file, as another program would.
void Exec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  // Runs the SQL through SQLite directly and not through ResultFile, so the edit reaches the file
  // as a foreign program's would. A failed statement is reported with SQLite's message but does
  // not stop the calling test.
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

// Returns a folder's entry names sorted, so they can be compared with a fixed vector whatever
// order the directory yields. The tests use it to show that a save left no temporary or partial
// file beside the result.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Round trip of the sample result, then two checks: the file mode is exactly 0600, and the folder
// holds only the result.
TEST(ResultFile, EveryFieldComesBackAsWritten) {
  TempTree tree;
  const std::string path = tree.Root() + "Ergebnis.tavinor";
  const SavedResult saved = Sample();
  ASSERT_EQ(WriteResultFile(path, saved), 0);
  const ResultFileContents read = ReadResultFile(path);
  ASSERT_EQ(read.Error, ResultFileError::None) << read.SystemError;
  ExpectSame(saved, read.Result);
  // Members of one folder share its record again, as a search's do.
  const auto& members = read.Result.Groups[1].Members;
  // An equal c_str pointer means both members point at one shared folder record, not at two equal
  // copies.
  EXPECT_EQ(members[0].Record.Dir.c_str(), members[1].Record.Dir.c_str());

  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u) << "the file names files: for its owner only";
  EXPECT_EQ(Entries(tree.Root()), std::vector<std::string>{"Ergebnis.tavinor"});
}

TEST(ResultFile, SavesOverAnOlderResult) {
  TempTree tree;
  // The path starts as an existing empty file. The second, smaller write must replace the first
  // completely, so the dropped group and the old FilesFound must not survive.
  const std::string path = tree.File("Ergebnis.tavinor", "");
  ASSERT_EQ(WriteResultFile(path, Sample()), 0);
  SavedResult smaller = Sample();
  smaller.Groups.pop_back();
  smaller.FilesFound = 1;
  ASSERT_EQ(WriteResultFile(path, smaller), 0);
  const ResultFileContents read = ReadResultFile(path);
  ASSERT_EQ(read.Error, ResultFileError::None);
  ExpectSame(smaller, read.Result);
}

// What another program may have made of a result, or put in its place.
TEST(ResultFile, FilesThatAreNoSuchResultAreRefusedWhole) {
  TempTree tree;
  const std::string good = tree.Root() + "gut.tavinor";
  ASSERT_EQ(WriteResultFile(good, Sample()), 0);
  // Nothing creates no file, Empty creates an empty file, and Result copies the intact good file.
  // The case's make step, if any, then alters it.
  enum Start { Nothing, Empty, Result };
  // Wraps a SQL string into a case action that runs it on the given path through Exec.
  const auto edit = [](const char* sql) { return [sql](const std::string& p) { Exec(p, sql); }; };
  const struct Case {
    const char* what;
    Start start;
    std::function<void(const std::string&)> make;
    ResultFileError error;
  } cases[] = {
      {"empty file", Empty, nullptr, ResultFileError::NotAResult},
      {"text file", Empty, [](const std::string& p) { std::ofstream(p) << "Gruppe 1\nBild.png\n"; },
       ResultFileError::NotAResult},
      {"another application's database", Empty, edit("PRAGMA application_id=1; CREATE TABLE t(x);"),
       ResultFileError::NotAResult},
      {"our tables under another application id", Result, edit("PRAGMA application_id=1"),
       ResultFileError::NotAResult},
      {"a later format", Result, edit("PRAGMA user_version=2"), ResultFileError::OtherVersion},
      {"table missing", Result, edit("DROP TABLE files"), ResultFileError::Damaged},
      {"table a view", Result,
       edit("ALTER TABLE search RENAME TO s; CREATE VIEW search AS SELECT * FROM s"),
       ResultFileError::Damaged},
      {"column missing", Result, edit("ALTER TABLE folders DROP inode"), ResultFileError::Damaged},
      {"a name that leads out of its folder", Result,
       edit("UPDATE files SET name = X'2E2E2F78' WHERE position = 0"), ResultFileError::Damaged},
      {"a relative folder", Result, edit("UPDATE folders SET path = 'Fotos/' WHERE id = 1"),
       ResultFileError::Damaged},
      {"a tick that is no tick", Result, edit("UPDATE files SET ticked = 2 WHERE position = 0"),
       ResultFileError::Damaged},
      {"a member of another size", Result, edit("UPDATE files SET size = 4999 WHERE position = 1"),
       ResultFileError::Damaged},
      {"a group of one", Result, edit("DELETE FROM files WHERE group_id = 2 AND position = 1"),
       ResultFileError::Damaged},
      {"a member of no group", Result, edit("UPDATE files SET group_id = 9 WHERE position = 2"),
       ResultFileError::Damaged},
      // Whole and well-formed, but not what this user's Tavinor wrote: no proof of copies.
      {"a member's inode changed", Result, edit("UPDATE files SET inode = inode + 1 WHERE position = 0"),
       ResultFileError::NotSealed},
      {"a member renamed", Result, edit("UPDATE files SET name = X'616E64657265' WHERE position = 0"),
       ResultFileError::NotSealed},
      {"the seal taken away", Result, edit("UPDATE search SET seal = X''"),
       ResultFileError::NotSealed},
      {"cut off", Result,
       [](const std::string& p) {
         // Keeps only the first half of the bytes. Reading must report Damaged rather than return
         // whatever the first half still holds.
         ASSERT_EQ(::truncate(p.c_str(), off_t(std::filesystem::file_size(p) / 2)), 0);
       },
       ResultFileError::Damaged},
      {"a folder", Nothing, [](const std::string& p) { std::filesystem::create_directory(p); },
       ResultFileError::NotAResult},
      {"missing", Nothing, nullptr, ResultFileError::Unreadable},
  };
  // n gives each case its own file, fall1.tavinor, fall2.tavinor and so on, so no case sees
  // another's edits.
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = tree.Root() + "fall" + std::to_string(++n) + ".tavinor";
    if (c.start == Result)
      std::filesystem::copy_file(good, path);
    else if (c.start == Empty)
      std::ofstream{path};
    if (c.make)
      c.make(path);
    const ResultFileContents read = ReadResultFile(path);
    EXPECT_EQ(read.Error, c.error) << c.what;
    // SystemError carries an errno only for Unreadable, where the missing file gives ENOENT. Every
    // other refusal leaves it 0.
    EXPECT_EQ(read.SystemError, c.error == ResultFileError::Unreadable ? ENOENT : 0) << c.what;
    // Whatever the reason, nothing of a refused file is returned: no groups and FilesFound 0.
    EXPECT_TRUE(read.Result.Groups.empty()) << c.what;
    EXPECT_EQ(read.Result.FilesFound, 0) << c.what;
  }
  // The edits were made on copies: the result itself is still read whole.
  EXPECT_EQ(ReadResultFile(good).Error, ResultFileError::None);
}

// Another user's result, or one written with a key since lost, proves nothing here; the key
// is the user's alone.
TEST(ResultFile, AResultSealedWithAnotherKeyIsRefused) {
  // Writing leaves a seal key at SealKeyPath with mode 0600. After the key is deleted, the earlier
  // file reads as NotSealed. A new write still succeeds and reads back whole, so writing works
  // again without the old key.
  TempTree tree;
  const std::string path = tree.Root() + "Ergebnis.tavinor";
  ASSERT_EQ(WriteResultFile(path, Sample()), 0);
  struct stat st {};
  ASSERT_EQ(::stat(SealKeyPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::unlink(SealKeyPath().c_str()), 0);
  EXPECT_EQ(ReadResultFile(path).Error, ResultFileError::NotSealed);
  ASSERT_EQ(WriteResultFile(path, Sample()), 0);
  EXPECT_EQ(ReadResultFile(path).Error, ResultFileError::None);
}

TEST(ResultFile, AFailedSaveLeavesNoHalfFileAndTheOlderResultWhole) {
  TempTree tree;
  const std::string path = tree.Root() + "Ergebnis.tavinor";
  SavedResult old = Sample();
  old.FilesFound = 1;
  ASSERT_EQ(WriteResultFile(path, old), 0);

  // Far more than the disk takes: the write fails half-way.
  SavedResult large = Sample();
  // Adds 2000 groups of two members each, 4000 members with distinct names, to make the file far
  // larger than the limit below.
  const SharedFolder dir("/home/anna/Viele/", 1, 2);
  for (int g = 0; g < 2000; ++g)
    large.Groups.push_back({100,
                            {Member(dir, std::to_string(g) + ".a", 1, 100, false, false),
                             Member(dir, std::to_string(g) + ".b", 2, 100, true, false)}});
  {
    // Inside this block the 64 * 1024 limit makes the large write fail. The block ends before the
    // old result is read back.
    const FileSizeLimit full(64 * 1024);
    EXPECT_NE(WriteResultFile(path, large), 0);
  }
  // The failed save must leave the earlier result readable and unchanged, with no leftover file
  // beside it.
  const ResultFileContents read = ReadResultFile(path);
  ASSERT_EQ(read.Error, ResultFileError::None);
  ExpectSame(old, read.Result);
  EXPECT_EQ(Entries(tree.Root()), std::vector<std::string>{"Ergebnis.tavinor"});

  // In place of a folder, in a folder that is not there.
  const std::string folder = tree.Dir("Ordner.tavinor");
  // Dropping the trailing slash turns the path into the name of an existing folder. The write
  // reports EISDIR and puts nothing inside that folder.
  EXPECT_EQ(WriteResultFile(folder.substr(0, folder.size() - 1), old), EISDIR);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  // A missing parent folder gives ENOENT, and the folder is not created, as the entry list below
  // shows.
  EXPECT_EQ(WriteResultFile(tree.Root() + "fehlt/Ergebnis.tavinor", old), ENOENT);
  EXPECT_EQ(Entries(tree.Root()), (std::vector<std::string>{"Ergebnis.tavinor", "Ordner.tavinor"}));

  if (::geteuid() != 0) {  // root writes anywhere
    // With the folder at 0555 no new file can be made there, so the write reports EACCES. The mode
    // is restored before the old result is checked.
    ASSERT_EQ(::chmod(tree.Root().c_str(), 0555), 0);
    EXPECT_EQ(WriteResultFile(path, large), EACCES);
    ASSERT_EQ(::chmod(tree.Root().c_str(), 0755), 0);
    ExpectSame(old, ReadResultFile(path).Result);
  }
}

}  // namespace
