// SPDX-License-Identifier: GPL-3.0-or-later
// SQLite behind RAII holders.
#include "platform/Sqlite.h"

#include <sqlite3.h>

// Only SQLITE_OK, SQLITE_ROW and SQLITE_DONE count as success, because ROW and DONE are the normal
// results of a step; every other result becomes an exception.
void ThrowIfFailed(sqlite3* db, int result) {
  if (result == SQLITE_OK || result == SQLITE_ROW || result == SQLITE_DONE)
    return;
  // Masking with 0xff keeps only the primary code: an extended SQLITE_IOERR_READ (266) becomes
  // SQLITE_IOERR (10). The connection's message and errno are used when there is a connection;
  // otherwise only the code's generic text is used, with errno 0.
  throw SqliteError(result & 0xff, db ? sqlite3_errmsg(db) : sqlite3_errstr(result),
                    db ? sqlite3_system_errno(db) : 0);
}

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
  // The length is passed because a string_view need not end with a NUL.
  ThrowIfFailed(db_, sqlite3_prepare_v2(db_, sql.data(), int(sql.size()), &statement_, nullptr));
}

SqliteStatement::~SqliteStatement() {
  sqlite3_finalize(statement_);
}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
  ThrowIfFailed(db_, sqlite3_bind_int64(statement_, index, value));
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, double value) {
  ThrowIfFailed(db_, sqlite3_bind_double(statement_, index, value));
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view bytes) {
  // An empty blob is still a blob, not NULL.
  static const char none = 0;
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go away as soon as
  // Bind returns.
  ThrowIfFailed(db_, sqlite3_bind_blob64(statement_, index, bytes.empty() ? &none : bytes.data(),
                                         bytes.size(), SQLITE_TRANSIENT));
  return *this;
}

bool SqliteStatement::Step() {
  const int result = sqlite3_step(statement_);
  ThrowIfFailed(db_, result);
  // Errors have already thrown, so false here means SQLITE_DONE.
  return result == SQLITE_ROW;
}

void SqliteStatement::Run() {
  // Any rows are stepped past and dropped. If a step throws, the reset below is skipped.
  while (Step()) {
  }
  // Resetting keeps the bound values, so the caller may rebind some of them and run again.
  Reset();
}

void SqliteStatement::Reset() {
  sqlite3_reset(statement_);
}

int SqliteStatement::Type(int column) const {
  return sqlite3_column_type(statement_, column);
}

int64_t SqliteStatement::Integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

double SqliteStatement::Real(int column) const {
  return sqlite3_column_double(statement_, column);
}

std::string_view SqliteStatement::Bytes(int column) const {
  const void* data = sqlite3_column_blob(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  // A NULL column or an empty blob gives a null pointer, which becomes an empty view. The view
  // points into SQLite's memory and lasts only until the next step, reset or finalize.
  return data ? std::string_view(static_cast<const char*>(data), size_t(size)) : std::string_view();
}

SqliteDatabase::SqliteDatabase(const std::string& path, Mode mode) {
  // One connection per thread that uses it: SQLite need not lock around every call.
  const int flags = SQLITE_OPEN_NOMUTEX |
                    (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                                            : SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW |
                                                  (mode == Mode::Create ? SQLITE_OPEN_CREATE : 0));
  const int result = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  // The message and errno are read before the handle that the failed open may still have given is
  // closed.
  if (result != SQLITE_OK) {
    const std::string what = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(result);
    const int systemError = db_ ? sqlite3_system_errno(db_) : 0;
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError(result & 0xff, what, systemError);
  }
  if (mode == Mode::ReadOnly) {
    // Defensive mode and an untrusted schema keep what the file brings along from running
    // functions.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  }
  // With extended codes off, results arrive as primary codes.
  sqlite3_extended_result_codes(db_, 0);
  // Waits up to 2000 ms on another connection's lock before giving SQLITE_BUSY.
  sqlite3_busy_timeout(db_, 2000);
}

SqliteDatabase::~SqliteDatabase() {
  sqlite3_close(db_);
}

void SqliteDatabase::Execute(std::string_view sql) {
  const std::string text(sql);
  ThrowIfFailed(db_, sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr));
}

int64_t SqliteDatabase::Query(std::string_view sql) {
  SqliteStatement s(db_, sql);
  // A query that gives no row yields 0, the same as a row holding 0.
  return s.Step() ? s.Integer(0) : 0;
}

int64_t SqliteDatabase::LastRowId() const {
  return sqlite3_last_insert_rowid(db_);
}

int64_t SqliteDatabase::Changes() const {
  return sqlite3_changes64(db_);
}
