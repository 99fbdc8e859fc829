#pragma once
// The switch, level filter and optional copy of the platform log.
#include <memory>
#include <string>

#include "engine/core/Debug.h"

namespace pel {

/// Receives every message of the platform log once installed and enabled.
class ILogger {
 public:
  virtual ~ILogger() = default;
  virtual void Log(const std::string& condition, const std::string& stackTrace, LogType type) = 0;
};

class LogSys {
 public:
  /// Switches the platform log on or off, installs `logger`, then enables it.
  static void Init(std::shared_ptr<ILogger> logger, bool isOpen);
  /// Only switches the platform log on or off.
  static void Init(bool isOpen);
  /// Lets the installed logger hear every message of the platform log.
  static void Enable();
  static void Disable();
  /// Sets the lowest level the platform log lets through.
  static void Filter(LogType logType);

  static std::shared_ptr<ILogger> Logger();
  static bool IsOpen();
};

}  // namespace pel
