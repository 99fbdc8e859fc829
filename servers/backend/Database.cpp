#include "servers/backend/Database.h"

#include <sqlite3.h>

#include <unordered_map>

#include "engine/core/Debug.h"

namespace pel::backend_server {
namespace {

// Beyond the cores a server has there is nothing to gain from more readers at once.
constexpr size_t kMaxConnections = 32;

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw DatabaseError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

void Check(sqlite3* db, int code, const std::string& what) {
  if (code != SQLITE_OK) Fail(db, what);
}

bool InMemory(const std::string& path) {
  return path.empty() || path == ":memory:" || path.rfind("file::memory:", 0) == 0;
}

}  // namespace

struct KeptStatement {
  sqlite3_stmt* stmt = nullptr;
  bool inUse = false;
};

struct DatabaseConnection {
  ~DatabaseConnection() {
    for (auto& [sql, kept] : statements) sqlite3_finalize(kept->stmt);
    // Comes after the finalizing, because sqlite3_close refuses a connection that still has
    // prepared statements.
    sqlite3_close(db);
  }
  sqlite3* db = nullptr;
  std::unordered_map<std::string, std::unique_ptr<KeptStatement>> statements;
};

// Reuses the cached statement for this exact SQL text when it is free. If it is in use, as with a
// nested query of the same SQL, a separate one is prepared and kept_ stays null, which tells the
// destructor to finalize it.
Statement::Statement(DatabaseConnection& connection, const std::string& sql) : db_(connection.db) {
  std::unique_ptr<KeptStatement>& kept = connection.statements[sql];
  if (kept && !kept->inUse) {
    kept_ = kept.get();
    kept_->inUse = true;
    stmt_ = kept_->stmt;
    return;
  }
  Check(db_, sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr), "prepare");
  // The first statement of its SQL is kept; one asked for while that is in use is its own.
  if (!kept) {
    kept = std::make_unique<KeptStatement>(KeptStatement{stmt_, true});
    kept_ = kept.get();
  }
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), kept_(other.kept_), next_(other.next_) {
  // With both pointers cleared, the moved-from destructor only finalizes null, which does nothing,
  // and the cached statement stays marked in use for its new owner.
  other.stmt_ = nullptr;
  other.kept_ = nullptr;
}

Statement::~Statement() {
  if (!kept_) {
    sqlite3_finalize(stmt_);
    return;
  }
  // A cached statement goes back rewound and without bindings, so the next borrower starts at the
  // first row with no old values.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  kept_->inUse = false;
}

Statement& Statement::Bind(int64_t value) {
  // SQLite numbers parameters from 1, which is where next_ starts.
  Check(db_, sqlite3_bind_int64(stmt_, next_++, value), "bind");
  return *this;
}

Statement& Statement::Bind(const std::string& value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the argument may be destroyed before Step.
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
  // The text is fetched before its length, since this call may convert the column and the byte
  // count must be that of the converted form.
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt_, column)) : std::string();
}

Database::Database(const std::string& path) : path_(path), maxConnections_(InMemory(path) ? 1 : kMaxConnections) {
  // SQLite's count of the memory it holds takes one process-wide lock on every allocation, which
  // keeps readers on many threads from going faster than a few. It can only be switched off
  // before the library's first use; later calls change nothing.
  static const bool noMemoryCount = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  (void)noMemoryCount;
  connections_.push_back(Open());
  // Readers keep their snapshot while a writer goes on beside them.
  if (!InMemory(path)) {
    Check(connections_[0]->db,
          sqlite3_exec(connections_[0]->db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), "journal mode");
  }
  idle_.push_back(connections_[0].get());
}

Database::~Database() = default;

std::unique_ptr<DatabaseConnection> Database::Open() const {
  auto connection = std::make_unique<DatabaseConnection>();
  int code = sqlite3_open_v2(path_.c_str(), &connection->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (code != SQLITE_OK) {
    std::string message = connection->db ? sqlite3_errmsg(connection->db) : "out of memory";
    throw DatabaseError("cannot open " + path_ + ": " + message);
  }
  // Another process (an inspecting shell, a second server) may hold the file for a moment.
  sqlite3_busy_timeout(connection->db, 5000);
  Check(connection->db, sqlite3_exec(connection->db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr),
        "foreign keys");
  // Under WAL a commit is then a write to the log without waiting for the disk (the log is
  // synced at checkpoints): a crash of the program loses nothing, a power cut at most the last
  // commits, never the file's consistency.
  if (!InMemory(path_)) {
    Check(connection->db, sqlite3_exec(connection->db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr),
          "synchronous");
  }
  return connection;
}

// Waits until a connection is idle or the pool may still grow. Opening happens under the pool
// lock, so the limit holds, and a failed open adds nothing to the count.
DatabaseConnection* Database::Acquire() {
  std::unique_lock lock(poolMutex_);
  released_.wait(lock, [this] { return !idle_.empty() || connections_.size() < maxConnections_; });
  if (idle_.empty()) {
    connections_.push_back(Open());
    return connections_.back().get();
  }
  DatabaseConnection* connection = idle_.back();
  idle_.pop_back();
  return connection;
}

void Database::Release(DatabaseConnection* connection) {
  {
    std::lock_guard lock(poolMutex_);
    idle_.push_back(connection);
  }
  released_.notify_one();
}

Transaction::Transaction(Database& database, Access access) : database_(database) {
  // Writers wait here rather than in SQLite's busy handler, which sleeps in steps.
  if (access == Access::Write) writeLock_ = std::unique_lock(database.writeMutex_);
  connection_ = database.Acquire();
  int code = sqlite3_exec(connection_->db, access == Access::Write ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED", nullptr,
                          nullptr, nullptr);
  if (code != SQLITE_OK) {
    std::string message = sqlite3_errmsg(connection_->db);
    // The destructor does not run when a constructor throws, so the connection is given back here,
    // after its message is copied and before another thread can use it.
    database.Release(connection_);
    throw DatabaseError("begin: " + message);
  }
}

Transaction::~Transaction() {
  if (open_ && sqlite3_exec(connection_->db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Debug::LogError(std::string("backend database rollback failed: ") + sqlite3_errmsg(connection_->db));
  }
  // writeLock_ is a member and unlocks after this body, so the next writer starts only once this
  // transaction has ended.
  database_.Release(connection_);
}

void Transaction::ExecuteScript(const std::string& sql) {
  Check(connection_->db, sqlite3_exec(connection_->db, sql.c_str(), nullptr, nullptr, nullptr), "script");
}

// SQLite counts the rows of the latest INSERT, UPDATE or DELETE on the connection, so this must be
// read before another one runs.
int64_t Transaction::Changes() const { return sqlite3_changes64(connection_->db); }

void Transaction::Commit() {
  Check(connection_->db, sqlite3_exec(connection_->db, "COMMIT", nullptr, nullptr, nullptr), "commit");
  // Reached only on success; after a failed commit open_ stays true and the destructor rolls back.
  open_ = false;
}

}  // namespace pel::backend_server
