#pragma once
// The log collector's store: error reports kept in SQLite, the oldest dropped past a total size.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pel::backend_server {
class Database;
}

namespace pel::vps_server {

struct ErrorReport {
  int64_t id = 0;
  std::string fr;
  std::string errCode;
  std::string errMsg;
  /// The report's own time stamp (seconds), and when it arrived (ms since 1970).
  int64_t timestamp = 0;
  int64_t receivedMs = 0;
};

/// Bytes a report counts for: its texts and a fixed share for the row around them.
int64_t ReportBytes(const ErrorReport& report);

class LogCollector {
 public:
  /// Opens (creating when absent) the database file; throws when it cannot. Reports beyond
  /// `maxTotalBytes` together drop the oldest.
  LogCollector(const std::string& path, int64_t maxTotalBytes);
  ~LogCollector();

  void Store(const ErrorReport& report);
  /// Up to `limit` reports with ids above `afterId`, oldest first.
  std::vector<ErrorReport> List(int64_t afterId, int limit);

 private:
  std::unique_ptr<backend_server::Database> database_;
  int64_t maxTotalBytes_;
  std::mutex mutex_;
  int64_t totalBytes_ = 0;
};

}  // namespace pel::vps_server
