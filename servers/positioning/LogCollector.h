#pragma once
// The log collector's store: error reports kept in SQLite.
#include <cstdint>
#include <memory>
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

class LogCollector {
 public:
  /// Opens (creating when absent) the database file; throws when it cannot.
  explicit LogCollector(const std::string& path);
  ~LogCollector();

  void Store(const ErrorReport& report);
  /// Every report, oldest first.
  std::vector<ErrorReport> List();

 private:
  std::unique_ptr<backend_server::Database> database_;
};

}  // namespace pel::vps_server
