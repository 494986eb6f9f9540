// SPDX-License-Identifier: GPL-3.0-or-later
// Saved results as SQLite files.
#include "platform/ResultFile.h"

#include "platform/ResultSeal.h"
#include "platform/Sqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// The tables of format 1. Integers that the system gives unsigned (devices, inodes) are
// stored with the same 64 bits as signed ones.
const char* const Schema =
    "CREATE TABLE search("
    "files_found INTEGER NOT NULL, compared INTEGER NOT NULL, seconds INTEGER NOT NULL, "
    "seal BLOB NOT NULL);"
    "CREATE TABLE folders("
    "id INTEGER PRIMARY KEY, path BLOB NOT NULL, device INTEGER NOT NULL, inode INTEGER NOT NULL);"
    "CREATE TABLE duplicate_groups(id INTEGER PRIMARY KEY, size INTEGER NOT NULL);"
    "CREATE TABLE files("
    "group_id INTEGER NOT NULL REFERENCES duplicate_groups(id), position INTEGER NOT NULL, "
    "folder_id INTEGER NOT NULL REFERENCES folders(id), name BLOB NOT NULL, "
    "inode INTEGER NOT NULL, size INTEGER NOT NULL, created REAL NOT NULL, "
    "modified REAL NOT NULL, changed_ns INTEGER NOT NULL, ticked INTEGER NOT NULL, "
    "protected INTEGER NOT NULL, PRIMARY KEY(group_id, position)) WITHOUT ROWID;";
// readHeader requires each of these names to exist as a table; extra tables are allowed.
const char* const Tables[] = {"search", "folders", "duplicate_groups", "files"};

// ---- Writing ----

// The errno behind an SQLite failure; one that fits the failure where it names none.
int ErrorOf(const SqliteError& e) {
  // The errno that SQLite saw wins. Otherwise the code is mapped, for example SQLITE_FULL to
  // ENOSPC, and anything unlisted becomes EIO.
  if (e.SystemError() != 0)
    return e.SystemError();
  switch (e.Code()) {
  case SQLITE_FULL:
    return ENOSPC;
  case SQLITE_NOMEM:
    return ENOMEM;
  case SQLITE_READONLY:
    return EROFS;
  case SQLITE_PERM:
  case SQLITE_CANTOPEN:
    return EACCES;
  default:
    return EIO;
  }
}

// A temporary file beside the target, removed unless it was renamed over the target.
class TemporaryFile {
public:
  // folder ends with '/' or is empty, meaning the current folder, so the file is created in the
  // same folder as the target and the rename stays on one file system. mkostemp replaces the Xs in
  // place.
  explicit TemporaryFile(const std::string& folder) : path_(folder + ".tavinor-XXXXXX") {
    fd_ = ::mkostemp(path_.data(), O_CLOEXEC);  // mode 0600
    error_ = fd_ < 0 ? errno : 0;
  }
  // Unlinks the name unless it was renamed over the target, then closes the descriptor either way.
  ~TemporaryFile() {
    if (fd_ < 0)
      return;
    if (!renamed_)
      ::unlink(path_.c_str());
    ::close(fd_);
  }
  int Error() const { return error_; }
  const std::string& Path() const { return path_; }
  // Flushes the file to the disk and puts it in target's place; the errno, or 0.
  int RenameTo(const std::string& target) {
    // fsync runs before the rename so the target's name never points to data that is not yet on
    // the disk. The descriptor's device and inode are then compared with what the name leads to
    // now (lstat follows no link), and EEXIST is returned when they differ.
    struct stat mine {
    }, named{};
    if (::fsync(fd_) != 0)
      return errno;
    // What SQLite wrote through the name must be the file made here.
    if (::fstat(fd_, &mine) != 0 || ::lstat(path_.c_str(), &named) != 0)
      return errno;
    if (mine.st_dev != named.st_dev || mine.st_ino != named.st_ino)
      return EEXIST;
    if (::rename(path_.c_str(), target.c_str()) != 0)
      return errno;
    renamed_ = true;
    return 0;
  }

private:
  std::string path_;
  int fd_ = -1;
  int error_ = 0;
  bool renamed_ = false;
};

// The folder key of a record: its path and identity, so that each folder is stored once.
std::string FolderKey(const SharedFolder& folder) {
  // The path bytes are followed by 16 bytes of device and inode, so the same path with a different
  // identity gets its own folder row.
  std::string key(folder.view());
  const uint64_t id[2] = {folder.Device(), folder.Inode()};
  key.append(reinterpret_cast<const char*>(id), sizeof id);
  return key;
}

// The whole result into the open, empty database; throws where SQLite fails.
void WriteTables(SqliteDatabase& db, const SavedResult& result) {
  // No journal and no syncing, because the file is private until RenameTo syncs it and renames it.
  // A crash leaves only the temporary file. application_id and user_version are the values
  // readHeader checks.
  db.Execute("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN; PRAGMA application_id=" +
             std::to_string(ResultFileApplicationId) +
             "; PRAGMA user_version=" + std::to_string(ResultFileVersion) + "; " + Schema);
  // The seal is computed before any row is written. Its empty result throws SQLITE_PERM, which
  // ErrorOf turns into EACCES.
  const std::string seal = SealOf(result);
  if (seal.empty())  // no key: a result nobody could trust later
    throw SqliteError(SQLITE_PERM, "no key for the seal");
  SqliteStatement search = db.Prepare("INSERT INTO search VALUES(?,?,?,?)");
  SqliteStatement folder = db.Prepare("INSERT INTO folders VALUES(?,?,?,?)");
  SqliteStatement group = db.Prepare("INSERT INTO duplicate_groups VALUES(?,?)");
  SqliteStatement file = db.Prepare("INSERT INTO files VALUES(?,?,?,?,?,?,?,?,?,?,?)");
  search.Bind(1, result.FilesFound)
      .Bind(2, result.ComparedCount)
      .Bind(3, result.ElapsedSeconds)
      .Bind(4, std::string_view(seal))
      .Run();

  // Folder ids are handed out from 1 in first-seen order.
  std::unordered_map<std::string, int64_t> folders;
  for (size_t g = 0; g < result.Groups.size(); ++g) {
    const SavedGroup& saved = result.Groups[g];
    // Group ids start at 1 and member positions at 0; the reader orders members by position.
    const int64_t groupId = int64_t(g) + 1;
    group.Bind(1, groupId).Bind(2, saved.Size).Run();
    for (size_t m = 0; m < saved.Members.size(); ++m) {
      const SavedMember& member = saved.Members[m];
      const Fi& fi = member.Record;
      // The candidate id is dropped when the key is already known. For example, members in /a/,
      // /b/, /a/ get folder ids 1, 2, 1, and only two folder rows are written.
      const auto [at, added] = folders.emplace(FolderKey(fi.Dir), int64_t(folders.size()) + 1);
      if (added)
        folder.Bind(1, at->second)
            .Bind(2, fi.Dir.view())
            .Bind(3, int64_t(fi.Dir.Device()))
            .Bind(4, int64_t(fi.Dir.Inode()))
            .Run();
      // Unsigned identities are stored with the same 64 bits as signed integers, and the flags are
      // stored as 0 or 1.
      file.Bind(1, groupId)
          .Bind(2, int64_t(m))
          .Bind(3, at->second)
          .Bind(4, fi.Name.view())
          .Bind(5, int64_t(fi.Inode))
          .Bind(6, fi.Size)
          .Bind(7, fi.Created)
          .Bind(8, fi.Modified)
          .Bind(9, fi.Changed)
          .Bind(10, int64_t{member.Ticked})
          .Bind(11, int64_t{member.Protected})
          .Run();
    }
  }
  // Nothing counts before this line. An exception before it leaves the transaction uncommitted in
  // a temporary file that is then unlinked.
  db.Execute("COMMIT");
}

// ---- Reading ----

// What an SQLite failure on reading says about the file.
ResultFileError Classify(int code) {
  // SQLITE_NOTADB means another kind of file, and access, lock and memory failures mean the file
  // could not be read. Everything else counts as a broken result file.
  switch (code) {
  case SQLITE_NOTADB:
    return ResultFileError::NotAResult;
  case SQLITE_IOERR:
  case SQLITE_CANTOPEN:
  case SQLITE_PERM:
  case SQLITE_BUSY:
  case SQLITE_LOCKED:
  case SQLITE_NOMEM:
    return ResultFileError::Unreadable;
  default:  // a broken page, a table or column missing
    return ResultFileError::Damaged;
  }
}

bool IsInteger(const SqliteStatement& s, int column) {
  return s.Type(column) == SQLITE_INTEGER;
}

// A BLOB (or text) column as bytes; false for any other kind.
bool BytesOf(const SqliteStatement& s, int column, std::string_view& bytes) {
  // Text is accepted too, since SQLite may give either type for stored bytes.
  const int type = s.Type(column);
  if (type != SQLITE_BLOB && type != SQLITE_TEXT)
    return false;
  bytes = s.Bytes(column);
  return true;
}

// A folder as the walk records it: absolute, ending with '/', no empty, "." or ".." step.
bool IsFolderPath(std::string_view path) {
  // For example, "/a/b/" passes, while "/a//b/" (an empty step), "/a/./" and "a/" fail. Because
  // the path ends with '/', each step ends at a slash.
  if (path.empty() || path.front() != '/' || path.back() != '/' ||
      path.find('\0') != std::string_view::npos)
    return false;
  if (path.size() == 1)
    return true;
  for (size_t start = 1; start < path.size();) {
    const size_t end = path.find('/', start);
    const std::string_view step = path.substr(start, end - start);
    if (step.empty() || step == "." || step == "..")
      return false;
    start = end + 1;
  }
  return true;
}

// A name inside a folder, nothing that leads elsewhere.
bool IsFileName(std::string_view name) {
  // Names longer than 255 bytes are rejected.
  return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

class Reader {
public:
  explicit Reader(SqliteDatabase& db) : db_(db) {}
  ResultFileContents Read();

private:
  // Runs sql and hands every row to row, which says whether the row is sound.
  template <class F>
  bool forEachRow(const char* sql, F&& row);
  // Only the first failure is kept, and its errno only when it is Unreadable. The result is always
  // false so that callers can return it.
  bool fail(ResultFileError error, int systemError = 0) {
    if (error_ == ResultFileError::None) {
      error_ = error;
      systemError_ = error == ResultFileError::Unreadable ? systemError : 0;
    }
    return false;
  }
  bool readHeader();
  bool readTables(SavedResult& result);

  SqliteDatabase& db_;
  ResultFileError error_ = ResultFileError::None;
  int systemError_ = 0;
};

template <class F>
bool Reader::forEachRow(const char* sql, F&& row) {
  try {
    SqliteStatement s = db_.Prepare(sql);
    while (s.Step())
      if (!row(s))
        return fail(ResultFileError::Damaged);
    return true;
  } catch (const SqliteError& e) {
    return fail(Classify(e.Code()), ErrorOf(e));
  }
}

bool Reader::readHeader() {
  int64_t id = 0, version = -1;
  if (!forEachRow("PRAGMA application_id", [&](const SqliteStatement& s) {
        id = s.Integer(0);
        return true;
      }))
    return false;
  // The application id is checked before the version, so a foreign file gives NotAResult and never
  // OtherVersion.
  if (id != ResultFileApplicationId)
    return fail(ResultFileError::NotAResult);
  if (!forEachRow("PRAGMA user_version", [&](const SqliteStatement& s) {
        version = s.Integer(0);
        return true;
      }))
    return false;
  if (version != ResultFileVersion)
    return fail(ResultFileError::OtherVersion);
  // Tables, not views: reading runs nothing the file brings along.
  int tables = 0;
  // Only objects of type table count, so a view with one of these names does not satisfy the
  // check.
  if (!forEachRow("SELECT name FROM sqlite_schema WHERE type = 'table'",
                  [&](const SqliteStatement& s) {
                    const std::string_view name = s.Bytes(0);
                    for (const char* table : Tables)
                      tables += name == table;
                    return true;
                  }))
    return false;
  // True only when all four tables were found; otherwise this records Damaged.
  return tables == int(std::size(Tables)) || fail(ResultFileError::Damaged);
}

bool Reader::readTables(SavedResult& result) {
  int searches = 0;
  std::string seal;
  if (!forEachRow("SELECT files_found, compared, seconds, seal FROM search",
                  [&](const SqliteStatement& s) {
                    // The first three columns must be non-negative integers.
                    for (int c = 0; c < 3; ++c)
                      if (!IsInteger(s, c) || s.Integer(c) < 0)
                        return false;
                    std::string_view bytes;
                    if (!BytesOf(s, 3, bytes))
                      return false;
                    seal = bytes;
                    result.FilesFound = s.Integer(0);
                    result.ComparedCount = s.Integer(1);
                    result.ElapsedSeconds = s.Integer(2);
                    // A second row makes the callback fail (Damaged), and no row at all is caught
                    // just below.
                    return ++searches == 1;
                  }))
    return false;
  if (searches != 1)
    return fail(ResultFileError::Damaged);

  std::unordered_map<int64_t, SharedFolder> folders;
  if (!forEachRow("SELECT id, path, device, inode FROM folders", [&](const SqliteStatement& s) {
        std::string_view path;
        if (!IsInteger(s, 0) || !BytesOf(s, 1, path) || !IsFolderPath(path) || !IsInteger(s, 2) ||
            !IsInteger(s, 3))
          return false;
        folders.emplace(s.Integer(0),
                        SharedFolder(path, uint64_t(s.Integer(2)), uint64_t(s.Integer(3))));
        return true;
      }))
    return false;

  std::unordered_map<int64_t, size_t> groupAt;
  // Ordered by id, so Groups keeps the saved order; groupAt maps each id to its index.
  if (!forEachRow("SELECT id, size FROM duplicate_groups ORDER BY id",
                  [&](const SqliteStatement& s) {
                    if (!IsInteger(s, 0) || !IsInteger(s, 1) || s.Integer(1) < 0)
                      return false;
                    groupAt.emplace(s.Integer(0), result.Groups.size());
                    result.Groups.emplace_back().Size = s.Integer(1);
                    return true;
                  }))
    return false;

  // Ordered by group and position, so members come back in their saved order. Members that name an
  // unknown group or folder are rejected.
  if (!forEachRow("SELECT group_id, folder_id, name, inode, size, created, modified, "
                  "changed_ns, ticked, protected FROM files ORDER BY group_id, position",
                  [&](const SqliteStatement& s) {
                    for (int c : {0, 1, 3, 4, 7, 8, 9})
                      if (!IsInteger(s, c))
                        return false;
                    const auto group = groupAt.find(s.Integer(0));
                    const auto folder = folders.find(s.Integer(1));
                    std::string_view name;
                    if (group == groupAt.end() || folder == folders.end() || !BytesOf(s, 2, name) ||
                        !IsFileName(name))
                      return false;
                    SavedGroup& g = result.Groups[group->second];
                    const double created = s.Real(5);
                    const double modified = s.Real(6);
                    const int64_t ticked = s.Integer(8);
                    const int64_t isProtected = s.Integer(9);
                    // Times may be stored as REAL or INTEGER; any other type is rejected.
                    for (int c : {5, 6}) {
                      const int type = s.Type(c);
                      if (type != SQLITE_FLOAT && type != SQLITE_INTEGER)
                        return false;
                    }
                    // A member's size must equal its group's size, both times must be finite, and
                    // the flags must be 0 or 1.
                    if (s.Integer(4) != g.Size || !std::isfinite(created) ||
                        !std::isfinite(modified) || (ticked != 0 && ticked != 1) ||
                        (isProtected != 0 && isProtected != 1))
                      return false;
                    SavedMember& m = g.Members.emplace_back();
                    m.Record.Name = SharedBytes(name);
                    m.Record.Dir = folder->second;
                    m.Record.Inode = uint64_t(s.Integer(3));
                    m.Record.Size = g.Size;
                    m.Record.Created = created;
                    m.Record.Modified = modified;
                    m.Record.Changed = s.Integer(7);
                    m.Ticked = ticked == 1;
                    m.Protected = isProtected == 1;
                    return true;
                  }))
    return false;
  // A group with fewer than two members is rejected as damaged.
  for (const SavedGroup& g : result.Groups)
    if (g.Members.size() < 2)
      return fail(ResultFileError::Damaged);
  // The seal is checked last, over the whole rebuilt result.
  return SealMatches(result, seal) || fail(ResultFileError::NotSealed);
}

ResultFileContents Reader::Read() {
  ResultFileContents contents;
  // On failure a fresh contents object carries only the error, so nothing partly read is handed
  // back.
  if (readHeader() && readTables(contents.Result))
    return contents;
  ResultFileContents failed;
  failed.Error = error_;
  failed.SystemError = systemError_;
  return failed;
}

}  // namespace

int WriteResultFile(const std::string& path, const SavedResult& result) {
  const size_t slash = path.rfind('/');
  // For example, "/tmp/r.db" gives "/tmp/" and "r.db" gives an empty folder. A path ending in '/'
  // has no file name and gets EISDIR.
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  if (path.size() == folder.size())
    return EISDIR;
  TemporaryFile temporary(folder);
  if (temporary.Error() != 0)
    return temporary.Error();
  try {
    // The database is closed when this block ends, before RenameTo syncs and renames the file.
    SqliteDatabase db(temporary.Path(), SqliteDatabase::Mode::ReadWrite);
    WriteTables(db, result);
  } catch (const SqliteError& e) {
    return ErrorOf(e);
  }
  return temporary.RenameTo(path);
}

ResultFileContents ReadResultFile(const std::string& path) {
  ResultFileContents failed;
  // Looked at first: the system's own reason where it cannot be opened, and never a wait
  // on a FIFO or a device in its place.
  {
    // O_NONBLOCK keeps a FIFO from blocking the open, and O_NOCTTY keeps a terminal from becoming
    // the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
      failed.Error = ResultFileError::Unreadable;
      failed.SystemError = errno;
      return failed;
    }
    struct stat st {};
    const bool stated = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!stated) {
      failed.Error = ResultFileError::Unreadable;
      failed.SystemError = EIO;
      return failed;
    }
    // Only a regular file is handed to SQLite; anything else is NotAResult.
    if (!S_ISREG(st.st_mode)) {
      failed.Error = ResultFileError::NotAResult;
      return failed;
    }
  }
  try {
    SqliteDatabase db(path, SqliteDatabase::Mode::ReadOnly);
    return Reader(db).Read();
  } catch (const SqliteError& e) {
    // A failure to open the database counts as unreadable, with the errno from ErrorOf.
    failed.Error = ResultFileError::Unreadable;
    failed.SystemError = ErrorOf(e);
    return failed;
  }
}
