#pragma once
// The SQLite database behind the backend. All access goes through a Transaction, which holds the
// one connection for the whole of a request, so every request sees and leaves a consistent state.
// Every SQLite failure throws DatabaseError; the request that met it is rolled back.
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace pel::backend_server {

class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A prepared statement; parameters are bound in the order of the SQL's `?` marks.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql);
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
  int next_ = 1;
};

class Database {
 public:
  /// Opens the file, creating it when absent (":memory:" for a database that lives with the object).
  explicit Database(const std::string& path);
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

 private:
  friend class Transaction;
  sqlite3* db_ = nullptr;
  std::mutex mutex_;
};

/// Exclusive use of the database from construction to Commit or destruction (which rolls back).
class Transaction {
 public:
  /// Waits for the connection, then begins a transaction that takes the write lock at once.
  explicit Transaction(Database& database);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  /// A statement with `args` bound, ready to Step.
  template <class... Args>
  Statement Query(const std::string& sql, const Args&... args) {
    Statement statement(db_, sql);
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
  std::unique_lock<std::mutex> lock_;
  sqlite3* db_;
  bool open_ = true;
};

}  // namespace pel::backend_server
