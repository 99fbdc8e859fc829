#pragma once
// The command line of pelorin-desktop.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace pel::desktop {

struct DesktopOptions {
  /// The backend the module talks to; empty: start the stand-in in-process on `port`.
  std::string backendUrl;
  /// The in-process backend's port (0: any free one).
  int port = 17101;
  /// Frames advance the clock by 1/60 s without waiting for real time.
  bool fast = false;
  /// Stop once the loading bar is full.
  bool untilLoaded = false;
  /// Stop at the first accepted location fix.
  bool untilLocated = false;
  /// The phone's positioning: the positioning engine against pelorin-vps, or a fix a second.
  enum class Positioning { Vps, Simulated };
  Positioning positioning = Positioning::Vps;
  /// The positioning server's host; empty: start pelorin-vps in-process on kVpsPorts.
  std::string vpsHost;
  /// Wall-clock bound of the whole run.
  double seconds = 120;
  std::string scenarioFile;
  std::string reportFile;
  /// Seeds the random source, so that a run (the games' players included) replays.
  uint32_t seed = 1;
  /// Where the simulated user stands at start (x, z); unset: the floor's entrance.
  std::optional<Vec2> start;
  /// A recorded walk (pose file) the phone follows in place of the simulated user's eyes.
  std::string walkFile;
  /// The read-only data folder (packaged bundles, content cache); empty: beside the program.
  std::string dataDir;
  bool help = false;
  /// Empty when the command line was understood.
  std::string error;
};

/// pelorin-vps: positioning, map-id lookup, log collector.
inline constexpr int kVpsPorts[3] = {8000, 8999, 8100};

DesktopOptions ParseDesktopOptions(const std::vector<std::string>& args);
/// The option summary with the scenario step table.
std::string DesktopUsage();

}  // namespace pel::desktop
