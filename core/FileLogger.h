#pragma once
// Copies every log line, with local time and level, into "log.txt".
#include <ctime>
#include <functional>
#include <string>

#include "core/LogSys.h"

namespace pel {

class FileLogger : public ILogger {
 public:
  /// The log file: Windows player and editor: data folder; iPhone and Android: persistent-data
  /// folder; elsewhere none (nothing is written). With `isClear` an existing file is deleted.
  explicit FileLogger(bool isClear);

  /// Appends "[yyyy/MM/dd HH:mm:ss] Level: message\nstack\n", opening and closing the file.
  void Log(const std::string& condition, const std::string& stackTrace, LogType type) override;

  std::string path;
  /// The local time stamped on each line; replaceable for tests.
  std::function<std::tm()> localTime;
};

}  // namespace pel
