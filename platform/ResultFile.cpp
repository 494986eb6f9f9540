// Saved results as SQLite files.
#include "platform/ResultFile.h"

#include "platform/ResultSeal.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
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
const char* const Tables[] = {"search", "folders", "duplicate_groups", "files"};

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
struct StmtFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

Stmt Prepare(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* s = nullptr;
  rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(s);
    return nullptr;
  }
  return Stmt(s);
}

// ---- Writing ----

// The errno behind SQLite's last failure; one that fits the failure where it names none.
int ErrorOf(sqlite3* db, int rc) {
  if (const int error = db ? sqlite3_system_errno(db) : 0)
    return error;
  switch (rc & 0xFF) {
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
  explicit TemporaryFile(const std::string& folder) : path_(folder + ".tavinor-XXXXXX") {
    fd_ = ::mkostemp(path_.data(), O_CLOEXEC);  // mode 0600
    error_ = fd_ < 0 ? errno : 0;
  }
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
  std::string key(folder.view());
  const uint64_t id[2] = {folder.Device(), folder.Inode()};
  key.append(reinterpret_cast<const char*>(id), sizeof id);
  return key;
}

// The whole result into the open, empty database; an SQLite result code.
int WriteTables(sqlite3* db, const SavedResult& result) {
  const std::string begin = "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN; " +
                            std::string("PRAGMA application_id=") +
                            std::to_string(ResultFileApplicationId) +
                            "; PRAGMA user_version=" + std::to_string(ResultFileVersion) + "; ";
  int rc = sqlite3_exec(db, (begin + Schema).c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK)
    return rc;
  const std::string seal = SealOf(result);
  if (seal.empty())
    return SQLITE_PERM;  // no key: a result nobody could trust later
  Stmt search = Prepare(db, "INSERT INTO search VALUES(?,?,?,?)", rc);
  Stmt folder = search ? Prepare(db, "INSERT INTO folders VALUES(?,?,?,?)", rc) : nullptr;
  Stmt group = folder ? Prepare(db, "INSERT INTO duplicate_groups VALUES(?,?)", rc) : nullptr;
  Stmt file = group ? Prepare(db, "INSERT INTO files VALUES(?,?,?,?,?,?,?,?,?,?,?)", rc) : nullptr;
  if (!file)
    return rc;
  const auto run = [&](sqlite3_stmt* s) {
    const int step = sqlite3_step(s);
    sqlite3_reset(s);
    return step == SQLITE_DONE ? SQLITE_OK : step;
  };
  sqlite3_bind_int64(search.get(), 1, result.FilesFound);
  sqlite3_bind_int64(search.get(), 2, result.ComparedCount);
  sqlite3_bind_int64(search.get(), 3, result.ElapsedSeconds);
  sqlite3_bind_blob(search.get(), 4, seal.data(), int(seal.size()), SQLITE_STATIC);
  if ((rc = run(search.get())) != SQLITE_OK)
    return rc;

  std::unordered_map<std::string, int64_t> folders;
  for (size_t g = 0; g < result.Groups.size(); ++g) {
    const SavedGroup& saved = result.Groups[g];
    const int64_t groupId = int64_t(g) + 1;
    sqlite3_bind_int64(group.get(), 1, groupId);
    sqlite3_bind_int64(group.get(), 2, saved.Size);
    if ((rc = run(group.get())) != SQLITE_OK)
      return rc;
    for (size_t m = 0; m < saved.Members.size(); ++m) {
      const SavedMember& member = saved.Members[m];
      const Fi& fi = member.Record;
      const auto [at, added] = folders.emplace(FolderKey(fi.Dir), int64_t(folders.size()) + 1);
      if (added) {
        sqlite3_bind_int64(folder.get(), 1, at->second);
        sqlite3_bind_blob(folder.get(), 2, fi.Dir.c_str(), int(fi.Dir.size()), SQLITE_STATIC);
        sqlite3_bind_int64(folder.get(), 3, int64_t(fi.Dir.Device()));
        sqlite3_bind_int64(folder.get(), 4, int64_t(fi.Dir.Inode()));
        if ((rc = run(folder.get())) != SQLITE_OK)
          return rc;
      }
      sqlite3_stmt* s = file.get();
      sqlite3_bind_int64(s, 1, groupId);
      sqlite3_bind_int64(s, 2, int64_t(m));
      sqlite3_bind_int64(s, 3, at->second);
      sqlite3_bind_blob(s, 4, fi.Name.c_str(), int(fi.Name.size()), SQLITE_STATIC);
      sqlite3_bind_int64(s, 5, int64_t(fi.Inode));
      sqlite3_bind_int64(s, 6, fi.Size);
      sqlite3_bind_double(s, 7, fi.Created);
      sqlite3_bind_double(s, 8, fi.Modified);
      sqlite3_bind_int64(s, 9, fi.Changed);
      sqlite3_bind_int(s, 10, member.Ticked ? 1 : 0);
      sqlite3_bind_int(s, 11, member.Protected ? 1 : 0);
      if ((rc = run(s)) != SQLITE_OK)
        return rc;
    }
  }
  return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// ---- Reading ----

// What an SQLite failure on reading says about the file.
ResultFileError Classify(int rc) {
  switch (rc & 0xFF) {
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

bool IsInteger(sqlite3_stmt* s, int column) {
  return sqlite3_column_type(s, column) == SQLITE_INTEGER;
}

// A BLOB (or text) column as bytes; false for any other kind.
bool BytesOf(sqlite3_stmt* s, int column, std::string_view& bytes) {
  const int type = sqlite3_column_type(s, column);
  if (type != SQLITE_BLOB && type != SQLITE_TEXT)
    return false;
  const void* data = sqlite3_column_blob(s, column);
  const int size = sqlite3_column_bytes(s, column);
  bytes = std::string_view(static_cast<const char*>(data), data ? size_t(size) : 0);
  return true;
}

// A folder as the walk records it: absolute, ending with '/', no empty, "." or ".." step.
bool IsFolderPath(std::string_view path) {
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
  return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

class Reader {
public:
  explicit Reader(sqlite3* db) : db_(db) {}
  ResultFileContents Read();

private:
  // Runs sql and hands every row to row, which says whether the row is sound.
  template <class F>
  bool forEachRow(const char* sql, F&& row);
  bool fail(ResultFileError error, int rc = SQLITE_OK) {
    if (error_ == ResultFileError::None) {
      error_ = error;
      systemError_ = error == ResultFileError::Unreadable ? ErrorOf(db_, rc) : 0;
    }
    return false;
  }
  bool readHeader();
  bool readTables(SavedResult& result);

  sqlite3* db_;
  ResultFileError error_ = ResultFileError::None;
  int systemError_ = 0;
};

template <class F>
bool Reader::forEachRow(const char* sql, F&& row) {
  int rc = SQLITE_OK;
  Stmt s = Prepare(db_, sql, rc);
  if (!s)
    return fail(Classify(rc), rc);
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
    if (!row(s.get()))
      return fail(ResultFileError::Damaged);
  return rc == SQLITE_DONE || fail(Classify(rc), rc);
}

bool Reader::readHeader() {
  int64_t id = 0, version = -1;
  if (!forEachRow("PRAGMA application_id", [&](sqlite3_stmt* s) {
        id = sqlite3_column_int64(s, 0);
        return true;
      }))
    return false;
  if (id != ResultFileApplicationId)
    return fail(ResultFileError::NotAResult);
  if (!forEachRow("PRAGMA user_version", [&](sqlite3_stmt* s) {
        version = sqlite3_column_int64(s, 0);
        return true;
      }))
    return false;
  if (version != ResultFileVersion)
    return fail(ResultFileError::OtherVersion);
  // Tables, not views: reading runs nothing the file brings along.
  int tables = 0;
  if (!forEachRow("SELECT name FROM sqlite_schema WHERE type = 'table'", [&](sqlite3_stmt* s) {
        const auto name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        for (const char* table : Tables)
          tables += name && std::strcmp(name, table) == 0;
        return true;
      }))
    return false;
  return tables == int(std::size(Tables)) || fail(ResultFileError::Damaged);
}

bool Reader::readTables(SavedResult& result) {
  int searches = 0;
  std::string seal;
  if (!forEachRow("SELECT files_found, compared, seconds, seal FROM search", [&](sqlite3_stmt* s) {
        for (int c = 0; c < 3; ++c)
          if (!IsInteger(s, c) || sqlite3_column_int64(s, c) < 0)
            return false;
        std::string_view bytes;
        if (!BytesOf(s, 3, bytes))
          return false;
        seal = bytes;
        result.FilesFound = sqlite3_column_int64(s, 0);
        result.ComparedCount = sqlite3_column_int64(s, 1);
        result.ElapsedSeconds = sqlite3_column_int64(s, 2);
        return ++searches == 1;
      }))
    return false;
  if (searches != 1)
    return fail(ResultFileError::Damaged);

  std::unordered_map<int64_t, SharedFolder> folders;
  if (!forEachRow("SELECT id, path, device, inode FROM folders", [&](sqlite3_stmt* s) {
        std::string_view path;
        if (!IsInteger(s, 0) || !BytesOf(s, 1, path) || !IsFolderPath(path) || !IsInteger(s, 2) ||
            !IsInteger(s, 3))
          return false;
        folders.emplace(sqlite3_column_int64(s, 0),
                        SharedFolder(path, uint64_t(sqlite3_column_int64(s, 2)),
                                     uint64_t(sqlite3_column_int64(s, 3))));
        return true;
      }))
    return false;

  std::unordered_map<int64_t, size_t> groupAt;
  if (!forEachRow("SELECT id, size FROM duplicate_groups ORDER BY id", [&](sqlite3_stmt* s) {
        if (!IsInteger(s, 0) || !IsInteger(s, 1) || sqlite3_column_int64(s, 1) < 0)
          return false;
        groupAt.emplace(sqlite3_column_int64(s, 0), result.Groups.size());
        result.Groups.emplace_back().Size = sqlite3_column_int64(s, 1);
        return true;
      }))
    return false;

  if (!forEachRow("SELECT group_id, folder_id, name, inode, size, created, modified, "
                  "changed_ns, ticked, protected FROM files ORDER BY group_id, position",
                  [&](sqlite3_stmt* s) {
                    for (int c : {0, 1, 3, 4, 7, 8, 9})
                      if (!IsInteger(s, c))
                        return false;
                    const auto group = groupAt.find(sqlite3_column_int64(s, 0));
                    const auto folder = folders.find(sqlite3_column_int64(s, 1));
                    std::string_view name;
                    if (group == groupAt.end() || folder == folders.end() || !BytesOf(s, 2, name) ||
                        !IsFileName(name))
                      return false;
                    SavedGroup& g = result.Groups[group->second];
                    const double created = sqlite3_column_double(s, 5);
                    const double modified = sqlite3_column_double(s, 6);
                    const int64_t ticked = sqlite3_column_int64(s, 8);
                    const int64_t isProtected = sqlite3_column_int64(s, 9);
                    for (int c : {5, 6}) {
                      const int type = sqlite3_column_type(s, c);
                      if (type != SQLITE_FLOAT && type != SQLITE_INTEGER)
                        return false;
                    }
                    if (sqlite3_column_int64(s, 4) != g.Size || !std::isfinite(created) ||
                        !std::isfinite(modified) || (ticked != 0 && ticked != 1) ||
                        (isProtected != 0 && isProtected != 1))
                      return false;
                    SavedMember& m = g.Members.emplace_back();
                    m.Record.Name = SharedBytes(name);
                    m.Record.Dir = folder->second;
                    m.Record.Inode = uint64_t(sqlite3_column_int64(s, 3));
                    m.Record.Size = g.Size;
                    m.Record.Created = created;
                    m.Record.Modified = modified;
                    m.Record.Changed = sqlite3_column_int64(s, 7);
                    m.Ticked = ticked == 1;
                    m.Protected = isProtected == 1;
                    return true;
                  }))
    return false;
  for (const SavedGroup& g : result.Groups)
    if (g.Members.size() < 2)
      return fail(ResultFileError::Damaged);
  return SealMatches(result, seal) || fail(ResultFileError::NotSealed);
}

ResultFileContents Reader::Read() {
  ResultFileContents contents;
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
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  if (path.size() == folder.size())
    return EISDIR;
  TemporaryFile temporary(folder);
  if (temporary.Error() != 0)
    return temporary.Error();
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(temporary.Path().c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  Db db(raw);
  if (rc != SQLITE_OK)
    return ErrorOf(db.get(), rc);
  rc = WriteTables(db.get(), result);
  if (rc != SQLITE_OK)
    return ErrorOf(db.get(), rc);
  rc = sqlite3_close_v2(db.release());
  if (rc != SQLITE_OK)
    return ErrorOf(nullptr, rc);
  return temporary.RenameTo(path);
}

ResultFileContents ReadResultFile(const std::string& path) {
  ResultFileContents failed;
  // Looked at first: the system's own reason where it cannot be opened, and never a wait
  // on a FIFO or a device in its place.
  {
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
    if (!S_ISREG(st.st_mode)) {
      failed.Error = ResultFileError::NotAResult;
      return failed;
    }
  }
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  Db db(raw);
  if (rc != SQLITE_OK) {
    failed.Error = ResultFileError::Unreadable;
    failed.SystemError = ErrorOf(db.get(), rc);
    return failed;
  }
  // A file from elsewhere may bring views and triggers: none of them may run functions.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  return Reader(db.get()).Read();
}
