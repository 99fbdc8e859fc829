#pragma once
// "config.txt": the library's settings as "key = value" lines (see docs/positioning.md).
#include <optional>
#include <string>

namespace vpas {

struct LibraryConfig {
  /// Least time between two requests to the server, by the frames' time stamps.
  int requestIntervalMs = 500;
  /// A request unanswered this long is given up, so the next one may go.
  int answerTimeoutMs = 2000;
  /// Quality of the frame's JPEG, 1 to 100.
  int jpegQuality = 80;
  /// Fixes the tracking-to-map estimate is taken from (the newest ones).
  int fusionWindow = 8;
  /// A fix further than this from the window's robust centre is an outlier.
  double outlierMetres = 0.25;
  double outlierDegrees = 3;
  /// A fix counts this long after its answer was taken, by the frames' time stamps: the pose is
  /// reported only while the newest fix is this recent, and older fixes leave the estimate.
  int fixWindowMs = 3000;
};

/// The settings of a config text; nullopt with `error` naming the line when a line is not
/// "key = value", the key is unknown or the value is out of range.
std::optional<LibraryConfig> ParseConfig(const std::string& text, std::string& error);
/// `folder` + "/config.txt" read and parsed; nullopt with `error` when missing or invalid.
std::optional<LibraryConfig> ReadConfig(const std::string& folder, std::string& error);

}  // namespace vpas
