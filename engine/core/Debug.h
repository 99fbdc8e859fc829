#pragma once
// The platform log: every diagnostic line of the engine and the module goes through here.
#include <functional>
#include <string>

namespace pel {

/// Levels in the platform's order; a filter lets through its own level and the ones before it.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

/// The level's name as written in log files: "Error", "Assert", "Warning", "Log", "Exception".
const char* LogTypeName(LogType type);

class Debug {
 public:
  /// Receives every message that passes the switch and the filter. `stackTrace` may be empty.
  using Listener = std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;

  static void Log(const std::string& message);
  static void LogWarning(const std::string& message);
  static void LogError(const std::string& message);
  static void LogAssert(const std::string& message);
  static void LogException(const std::string& message, const std::string& stackTrace = "");
  static void Write(LogType type, const std::string& message, const std::string& stackTrace = "");

  /// Switches the log as a whole; while off nothing is written and no listener hears anything.
  static void SetEnabled(bool on);
  static bool IsEnabled();
  /// Lowest level let through: Warning lets Error, Assert, Warning and Exception through.
  static void SetFilter(LogType lowest);
  static LogType Filter();

  /// Returns an id for RemoveListener. A listener that throws is skipped; logging goes on.
  static int AddListener(Listener listener);
  static void RemoveListener(int id);

  /// Where lines are printed besides the listeners (standard error by default; empty: nowhere).
  static void SetPrinter(std::function<void(LogType, const std::string&)> printer);
};

}  // namespace pel
