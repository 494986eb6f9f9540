// SPDX-License-Identifier: GPL-3.0-or-later
// The search store in SQLite.
#include "platform/SearchStore.h"

#include "platform/Sqlite.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace {
// The engine writes on a thread of its own while the options page may empty the store: a
// clearing waits for a write under way, so that what the user asked to forget is gone.
std::mutex storeInUse;
// "TavS": tells the store from any other SQLite file.
constexpr int64_t ApplicationId = 0x54617653;

const char* const Layout = R"(
  CREATE TABLE searches(id INTEGER PRIMARY KEY, finished INTEGER NOT NULL);
  CREATE TABLE folders(id INTEGER PRIMARY KEY, path BLOB NOT NULL, device INTEGER NOT NULL,
                       UNIQUE(path, device));
  CREATE TABLE files(folder INTEGER NOT NULL, name BLOB NOT NULL, inode INTEGER NOT NULL,
                     size INTEGER NOT NULL, modified REAL NOT NULL, changed INTEGER NOT NULL,
                     search INTEGER NOT NULL, class INTEGER NOT NULL);
)";

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The folder for the file, made for the user alone where it is missing.
void MakeFolderFor(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0)
    return;
  const std::string folder = path.substr(0, slash);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno == ENOENT) {
    MakeFolderFor(folder);
    ::mkdir(folder.c_str(), 0700);
  }
}

// The store's folder path ends before this: every path from root on lies in [root, end).
std::string PastEveryPathBelow(std::string root) {
  while (!root.empty() && static_cast<unsigned char>(root.back()) == 0xff)
    root.pop_back();
  if (!root.empty())
    root.back() = char(static_cast<unsigned char>(root.back()) + 1);
  return root;
}

// Opens the store and checks that it is one of this version; makes it when create.
struct OpenStore {
  OpenStore(const std::string& path, bool create) : db(path, create) {
    if (db.Query("PRAGMA application_id") == 0 && db.Query("PRAGMA user_version") == 0 &&
        db.Query("SELECT count(*) FROM sqlite_schema") == 0) {
      if (!create)
        throw SqliteError(SQLITE_NOTFOUND, "empty");
      ::chmod(path.c_str(), 0600);
      db.Execute("BEGIN");
      db.Execute(Layout);
      db.Execute("PRAGMA application_id = " + std::to_string(ApplicationId));
      db.Execute("PRAGMA user_version = " + std::to_string(SearchStore::Version));
      db.Execute("COMMIT");
    }
    if (db.Query("PRAGMA application_id") != ApplicationId ||
        db.Query("PRAGMA user_version") != SearchStore::Version)
      throw SqliteError(SQLITE_FORMAT, "not a search store of this version");
  }
  SqliteDatabase db;
};
}  // namespace

SearchStore::SearchStore(std::string path) : path_(std::move(path)) {}

std::string SearchStore::DefaultPath() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::string base;
  if (cache && cache[0] == '/') {
    base = cache;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : "") + "/.cache";
  }
  return base + "/tavinor/searches.sqlite";
}

void SearchStore::setAside() {
  const std::string aside = path_ + ".unreadable";
  if (::rename(path_.c_str(), aside.c_str()) != 0)
    ::unlink(path_.c_str());
  for (const char* suffix : {"-journal", "-wal", "-shm"})
    ::unlink((path_ + suffix).c_str());
}

void SearchStore::Load(ProvenClasses& proven) {
  const std::lock_guard hold(storeInUse);
  if (!Exists(path_))
    return;
  ProvenClasses loaded;
  try {
    OpenStore store(path_, false);
    struct Folder {
      uint64_t hash;
      uint64_t device;
    };
    std::unordered_map<int64_t, Folder> folders;
    SqliteStatement f = store.db.Prepare("SELECT id, path, device FROM folders");
    while (f.Step())
      folders.emplace(f.Integer(0),
                      Folder{ProvenClasses::FolderHash(f.Bytes(1)), uint64_t(f.Integer(2))});
    loaded.Reserve(size_t(store.db.Query("SELECT count(*) FROM files")));
    std::unordered_map<int64_t, uint32_t> searches;
    SqliteStatement s = store.db.Prepare(
        "SELECT folder, name, inode, size, modified, changed, search, class FROM files");
    while (s.Step()) {
      const auto folder = folders.find(s.Integer(0));
      if (folder == folders.end())
        throw SqliteError(SQLITE_CORRUPT, "a file without its folder");
      ProvenFile file;
      file.place = ProvenClasses::PlaceHash(folder->second.hash, s.Bytes(1));
      file.device = folder->second.device;
      file.inode = uint64_t(s.Integer(2));
      file.size = s.Integer(3);
      file.modified = s.Real(4);
      file.changed = s.Integer(5);
      // Searches are numbered anew from 1: only which files share one counts.
      const auto search = searches.emplace(s.Integer(6), uint32_t(searches.size() + 1)).first;
      file.proven = {search->second, uint32_t(s.Integer(7))};
      loaded.Add(file);
    }
  } catch (const SqliteError& e) {
    // Busy: another Tavinor writes; the store is sound, only not for this search.
    if (e.Code() != SQLITE_BUSY && e.Code() != SQLITE_LOCKED && e.Code() != SQLITE_NOMEM)
      setAside();
    return;
  }
  proven = std::move(loaded);
}

void SearchStore::Save(const std::vector<LearnedFile>& learned, const std::vector<Root>& roots) {
  const std::lock_guard hold(storeInUse);
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      MakeFolderFor(path_);
      OpenStore store(path_, true);
      SqliteDatabase& db = store.db;
      // A write-ahead log stays consistent through a power cut without a sync per page; at
      // worst the last search's knowledge is lost, which the next search learns again.
      db.Execute("PRAGMA journal_mode = WAL");
      db.Execute("PRAGMA synchronous = NORMAL");
      db.Execute("PRAGMA cache_size = -65536");
      db.Execute("BEGIN IMMEDIATE");
      try {
        db.Execute("INSERT INTO searches(finished) VALUES (strftime('%s','now'))");
        const int64_t search = db.LastRowId();
        // What the search walked is replaced: files gone from there go with it.
        SqliteStatement forget = db.Prepare(
            "DELETE FROM files WHERE folder IN (SELECT id FROM folders WHERE device = ?1 AND "
            "path >= ?2 AND path < ?3)");
        int64_t forgotten = 0;
        for (const Root& root : roots) {
          forget.Bind(1, int64_t(root.device))
              .Bind(2, std::string_view(root.path))
              .Bind(3, std::string_view(PastEveryPathBelow(root.path)))
              .Run();
          forgotten += db.Changes();
        }
        SqliteStatement findFolder =
            db.Prepare("SELECT id FROM folders WHERE path = ?1 AND device = ?2");
        SqliteStatement addFolder = db.Prepare("INSERT INTO folders(path, device) VALUES (?1, ?2)");
        SqliteStatement addFile = db.Prepare("INSERT INTO files VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        std::unordered_map<const char*, int64_t> folderIds;  // by the folder's shared block
        for (const LearnedFile& l : learned) {
          const Fi& fi = l.file;
          auto [it, added] = folderIds.emplace(fi.Dir.c_str(), 0);
          if (added) {
            const std::string_view path = fi.Dir.view();
            const int64_t device = int64_t(fi.Dir.Device());
            findFolder.Bind(1, path).Bind(2, device);
            if (findFolder.Step()) {
              it->second = findFolder.Integer(0);
            } else {
              addFolder.Bind(1, path).Bind(2, device).Run();
              it->second = db.LastRowId();
            }
            findFolder.Reset();
          }
          addFile.Bind(1, it->second)
              .Bind(2, fi.Name.view())
              .Bind(3, int64_t(fi.Inode))
              .Bind(4, fi.Size)
              .Bind(5, fi.Modified)
              .Bind(6, fi.Changed)
              .Bind(7, search)
              .Bind(8, int64_t(l.number))
              .Run();
        }
        if (forgotten > 0) {
          db.Execute("DELETE FROM folders WHERE id NOT IN (SELECT folder FROM files)");
          db.Execute("DELETE FROM searches WHERE id NOT IN (SELECT search FROM files)");
        }
        db.Execute("COMMIT");
      } catch (...) {
        try {
          db.Execute("ROLLBACK");
        } catch (const SqliteError&) {
          // SQLite rolled back already (a full disk does).
        }
        throw;
      }
      return;
    } catch (const SqliteError& e) {
      // A full disk or a busy store leaves the store as it was, still sound; one that
      // cannot be read is started anew.
      if (e.Code() == SQLITE_FULL || e.Code() == SQLITE_BUSY || e.Code() == SQLITE_LOCKED ||
          e.Code() == SQLITE_IOERR || e.Code() == SQLITE_NOMEM || e.Code() == SQLITE_CANTOPEN ||
          e.Code() == SQLITE_READONLY || e.Code() == SQLITE_PERM)
        return;
      setAside();
    }
  }
}

bool SearchStore::Clear() {
  const std::lock_guard hold(storeInUse);
  for (const char* suffix : {"-journal", "-wal", "-shm"})
    ::unlink((path_ + suffix).c_str());
  return ::unlink(path_.c_str()) == 0 || errno == ENOENT;
}
