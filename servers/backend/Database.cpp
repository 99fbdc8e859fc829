#include "servers/backend/Database.h"

#include <sqlite3.h>

#include "engine/core/Debug.h"

namespace pel::backend_server {
namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw DatabaseError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

void Check(sqlite3* db, int code, const std::string& what) {
  if (code != SQLITE_OK) Fail(db, what);
}

}  // namespace

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db) {
  Check(db_, sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr), "prepare");
}

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_), next_(other.next_) {
  other.stmt_ = nullptr;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::Bind(int64_t value) {
  Check(db_, sqlite3_bind_int64(stmt_, next_++, value), "bind");
  return *this;
}

Statement& Statement::Bind(const std::string& value) {
  Check(db_, sqlite3_bind_text(stmt_, next_++, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT), "bind");
  return *this;
}

bool Statement::Step() {
  int code = sqlite3_step(stmt_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  Fail(db_, "step");
}

int64_t Statement::Integer(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt_, column)) : std::string();
}

Database::Database(const std::string& path) {
  int code = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (code != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw DatabaseError("cannot open " + path + ": " + message);
  }
  // Another process (an inspecting shell, a second server) may hold the file for a moment.
  sqlite3_busy_timeout(db_, 5000);
  Check(db_, sqlite3_exec(db_, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr), "foreign keys");
}

Database::~Database() { sqlite3_close(db_); }

Transaction::Transaction(Database& database) : lock_(database.mutex_), db_(database.db_) {
  Check(db_, sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), "begin");
}

Transaction::~Transaction() {
  if (open_ && sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Debug::LogError(std::string("backend database rollback failed: ") + sqlite3_errmsg(db_));
  }
}

void Transaction::ExecuteScript(const std::string& sql) {
  Check(db_, sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), "script");
}

int64_t Transaction::Changes() const { return sqlite3_changes64(db_); }

void Transaction::Commit() {
  Check(db_, sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), "commit");
  open_ = false;
}

}  // namespace pel::backend_server
