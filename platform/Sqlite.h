// SPDX-License-Identifier: GPL-3.0-or-later
// A thin hold on SQLite: a database and its prepared statements closed with their holders,
// every failure thrown with SQLite's code, so that a caller's work is all or nothing.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

class SqliteError : public std::runtime_error {
public:
  SqliteError(int code, const std::string& what, int systemError = 0)
      : std::runtime_error(what), code_(code), systemError_(systemError) {}
  // SQLite's primary result code (SQLITE_CORRUPT, SQLITE_FULL ...).
  int Code() const { return code_; }
  // The errno behind it, where the system named one.
  int SystemError() const { return systemError_; }

private:
  int code_;
  int systemError_;
};

class SqliteStatement {
public:
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Parameters count from 1.
  SqliteStatement& Bind(int index, int64_t value);
  SqliteStatement& Bind(int index, double value);
  SqliteStatement& Bind(int index, std::string_view bytes);  // as a blob
  // True while a row is there; false once done.
  bool Step();
  // Runs a statement that gives no rows, then makes it ready to run again.
  void Run();
  void Reset();

  // Columns count from 0. Type: SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or
  // SQLITE_NULL, as the row holds it.
  int Type(int column) const;
  int64_t Integer(int column) const;
  double Real(int column) const;
  std::string_view Bytes(int column) const;  // a blob's or a text's

private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

class SqliteDatabase {
public:
  // ReadOnly is for files from elsewhere: links are followed, and nothing the file
  // brings along (views, triggers) may run functions.
  enum class Mode { ReadWrite, Create, ReadOnly };
  // Opens (Create: or makes) the file; throws when it cannot.
  SqliteDatabase(const std::string& path, Mode mode);
  SqliteDatabase(const std::string& path, bool create)
      : SqliteDatabase(path, create ? Mode::Create : Mode::ReadWrite) {}
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  void Execute(std::string_view sql);
  // The single integer a query such as a PRAGMA gives.
  int64_t Query(std::string_view sql);
  SqliteStatement Prepare(std::string_view sql) { return SqliteStatement(db_, sql); }
  int64_t LastRowId() const;
  // Rows the last statement changed.
  int64_t Changes() const;

private:
  sqlite3* db_ = nullptr;
};

// Throws for a SQLite result that is an error.
void ThrowIfFailed(sqlite3* db, int result);
