/*
 * Keeps error reports in one SQLite table, created on first use. Each operation opens its own
 * transaction on the shared database, and the writing ones commit before they return.
 */
#include "servers/positioning/LogCollector.h"

#include <chrono>

#include "servers/backend/Database.h"

namespace pel::vps_server {

using backend_server::Transaction;

LogCollector::LogCollector(const std::string& path) : database_(std::make_unique<backend_server::Database>(path)) {
  Transaction transaction(*database_);
  transaction.ExecuteScript(
      "CREATE TABLE IF NOT EXISTS reports (id INTEGER PRIMARY KEY AUTOINCREMENT, fr TEXT NOT NULL, "
      "err_code TEXT NOT NULL, err_msg TEXT NOT NULL, timestamp INTEGER NOT NULL, received_ms INTEGER NOT NULL)");
  transaction.Commit();
}

// Defined here because the header only forward-declares Database, and unique_ptr needs the
// complete type to delete it.
LogCollector::~LogCollector() = default;

// The id and receivedMs of the argument are ignored: SQLite assigns the one and the clock read
// here gives the other.
void LogCollector::Store(const ErrorReport& report) {
  const int64_t now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  Transaction transaction(*database_);
  transaction.Execute("INSERT INTO reports (fr, err_code, err_msg, timestamp, received_ms) VALUES (?, ?, ?, ?, ?)",
                      report.fr, report.errCode, report.errMsg, report.timestamp, now);
  transaction.Commit();
}

std::vector<ErrorReport> LogCollector::List() {
  Transaction transaction(*database_);
  // The column order must match both the indexes below and the field order of ErrorReport.
  auto rows = transaction.Query("SELECT id, fr, err_code, err_msg, timestamp, received_ms FROM reports ORDER BY id");
  std::vector<ErrorReport> reports;
  while (rows.Step()) {
    reports.push_back({rows.Integer(0), rows.Text(1), rows.Text(2), rows.Text(3), rows.Integer(4), rows.Integer(5)});
  }
  return reports;
}

}  // namespace pel::vps_server
