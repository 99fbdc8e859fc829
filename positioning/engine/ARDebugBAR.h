#pragma once
// The positioning package's logger: writes only while its switch is on.
#include <string>

namespace pel {

struct ARDebugBAR {
  static inline bool gIsLog = false;

  static void Log(const std::string& message);
  static void LogWarning(const std::string& message);
  /// The message with the caller's stack on the next lines.
  static void LogError(const std::string& message);
};

}  // namespace pel
