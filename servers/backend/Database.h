#pragma once
// The SQLite database behind the backend. All access goes through a Transaction, which holds one
// connection for the whole of a request, so every request sees and leaves a consistent state.
// Reads run side by side, each on its own connection and snapshot (write-ahead log); writes take
// turns. Every SQLite failure throws DatabaseError; the request that met it is rolled back.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace pel::backend_server {

class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DatabaseConnection;
struct KeptStatement;

/// A prepared statement, kept by its connection for the next use of the same SQL; parameters are
/// bound in the order of the SQL's `?` marks.
class Statement {
 public:
  Statement(DatabaseConnection& connection, const std::string& sql);
  Statement(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& operator=(Statement&&) = delete;
  ~Statement();

  /// Binds the next parameter.
  Statement& Bind(int64_t value);
  Statement& Bind(const std::string& value);
  /// Runs to the next row; false when there are no more rows.
  bool Step();
  /// A column of the current row, from 0; NULL reads as 0 or an empty text.
  int64_t Integer(int column) const;
  std::string Text(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  /// The connection's copy this one borrows; null for a statement of its own.
  KeptStatement* kept_ = nullptr;
  int next_ = 1;
};

class Database {
 public:
  /// Opens the file, creating it when absent (":memory:" for a database that lives with the
  /// object, on one connection).
  explicit Database(const std::string& path);
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

 private:
  friend class Transaction;
  std::unique_ptr<DatabaseConnection> Open() const;
  DatabaseConnection* Acquire();
  void Release(DatabaseConnection* connection);

  std::string path_;
  size_t maxConnections_;
  std::mutex poolMutex_;
  std::condition_variable released_;
  std::vector<std::unique_ptr<DatabaseConnection>> connections_;
  std::vector<DatabaseConnection*> idle_;
  std::mutex writeMutex_;
};

class Transaction {
 public:
  enum class Access { Read, Write };

  /// A Read transaction sees one snapshot and runs beside others; a Write one waits for the
  /// other writers and holds the write lock from the start.
  explicit Transaction(Database& database, Access access = Access::Write);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  /// Rolls back unless committed.
  ~Transaction();

  /// A statement with `args` bound, ready to Step.
  template <class... Args>
  Statement Query(const std::string& sql, const Args&... args) {
    Statement statement(*connection_, sql);
    (statement.Bind(args), ...);
    return statement;
  }
  /// Runs a statement to its end; returns the number of rows it changed.
  template <class... Args>
  int64_t Execute(const std::string& sql, const Args&... args) {
    Statement statement = Query(sql, args...);
    while (statement.Step()) {
    }
    return Changes();
  }
  /// Runs several statements without parameters.
  void ExecuteScript(const std::string& sql);
  void Commit();

 private:
  int64_t Changes() const;
  Database& database_;
  std::unique_lock<std::mutex> writeLock_;
  DatabaseConnection* connection_;
  bool open_ = true;
};

}  // namespace pel::backend_server
