/*
 * Keeps error reports in one SQLite table and a running byte total beside it in memory. The
 * constructor sums the stored rows once; after that Store adjusts the total as it inserts and
 * deletes, so no later call has to sum the table. Store changes the table and the total under one
 * mutex.
 */
#include "servers/positioning/LogCollector.h"

#include <chrono>

#include "servers/backend/Database.h"

namespace pel::vps_server {
namespace {

using backend_server::Transaction;

// Used by both ReportBytes and the SQL below; the two must agree, or the running total drifts from
// what the rows add up to.
constexpr int64_t kRowBytes = 64;

/// ReportBytes of a stored row, in SQL.
std::string RowBytes() {
  // LENGTH of a text counts characters; cast to BLOB it counts bytes, as size() does, so a
  // two-byte letter counts 2 in both.
  return "(LENGTH(CAST(fr AS BLOB)) + LENGTH(CAST(err_code AS BLOB)) + LENGTH(CAST(err_msg AS BLOB)) + " +
         std::to_string(kRowBytes) + ")";
}

}  // namespace

int64_t ReportBytes(const ErrorReport& report) {
  return static_cast<int64_t>(report.fr.size() + report.errCode.size() + report.errMsg.size()) + kRowBytes;
}

LogCollector::LogCollector(const std::string& path, int64_t maxTotalBytes)
    : database_(std::make_unique<backend_server::Database>(path)), maxTotalBytes_(maxTotalBytes) {
  Transaction transaction(*database_);
  transaction.ExecuteScript(
      "CREATE TABLE IF NOT EXISTS reports (id INTEGER PRIMARY KEY AUTOINCREMENT, fr TEXT NOT NULL, "
      "err_code TEXT NOT NULL, err_msg TEXT NOT NULL, timestamp INTEGER NOT NULL, received_ms INTEGER NOT NULL)");
  {
    // SUM over an empty table is NULL, which COALESCE turns into 0.
    auto total = transaction.Query("SELECT COALESCE(SUM(" + RowBytes() + "), 0) FROM reports");
    if (total.Step()) totalBytes_ = total.Integer(0);
  }
  transaction.Commit();
}

LogCollector::~LogCollector() = default;

void LogCollector::Store(const ErrorReport& report) {
  const int64_t now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::lock_guard<std::mutex> lock(mutex_);
  Transaction transaction(*database_);
  transaction.Execute("INSERT INTO reports (fr, err_code, err_msg, timestamp, received_ms) VALUES (?, ?, ?, ?, ?)",
                      report.fr, report.errCode, report.errMsg, report.timestamp, now);
  int64_t total = totalBytes_ + ReportBytes(report);
  // With a limit of 200 and two reports of 90 held, a new one of 100 makes 280; dropping the
  // oldest leaves 190 and the loop ends. A report larger than the limit by itself removes all the
  // others and then its own row, which has the highest id.
  while (total > maxTotalBytes_) {
    int64_t id = 0;
    {
      auto oldest = transaction.Query("SELECT id, " + RowBytes() + " FROM reports ORDER BY id LIMIT 1");
      if (!oldest.Step()) break;
      id = oldest.Integer(0);
      total -= oldest.Integer(1);
    }
    transaction.Execute("DELETE FROM reports WHERE id = ?", id);
  }
  transaction.Commit();
  // Set only after the commit, so an exception on the way leaves the total as it was.
  totalBytes_ = total;
}

// A caller pages by passing the last id it received; AUTOINCREMENT never reuses ids of dropped
// reports.
std::vector<ErrorReport> LogCollector::List(int64_t afterId, int limit) {
  Transaction transaction(*database_, Transaction::Access::Read);
  auto rows = transaction.Query(
      "SELECT id, fr, err_code, err_msg, timestamp, received_ms FROM reports WHERE id > ? ORDER BY id LIMIT ?", afterId,
      static_cast<int64_t>(limit));
  std::vector<ErrorReport> reports;
  while (rows.Step()) {
    reports.push_back({rows.Integer(0), rows.Text(1), rows.Text(2), rows.Text(3), rows.Integer(4), rows.Integer(5)});
  }
  return reports;
}

}  // namespace pel::vps_server
