#pragma once
// The command line of pelorin-desktop.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "apps/desktop/PhoneCamera.h"
#include "apps/desktop/VpsAddress.h"
#include "engine/math/Math.h"

namespace pel::desktop {

/// The wall-clock bound of a window run without --seconds: a day.
inline constexpr double kWindowSeconds = 24 * 3600;

struct DesktopOptions {
  /// The backend the module talks to; empty: start the stand-in in-process on `port`.
  std::string backendUrl;
  /// The in-process backend's port (0: any free one).
  int port = 17101;
  /// --port was given: taken, it fails the run rather than give way to a free one.
  bool portGiven = false;
  /// Frames advance the clock by 1/60 s without waiting for real time.
  bool fast = false;
  /// Stop once the loading bar is full.
  bool untilLoaded = false;
  /// Stop at the first accepted location fix.
  bool untilLocated = false;
  /// The phone's positioning: the positioning engine against pelorin-vps, or a fix a second.
  enum class Positioning { Vps, Simulated };
  Positioning positioning = Positioning::Vps;
  /// The positioning server: pelorin-vps in-process (on its default ports unless moved) or
  /// another one.
  VpsAddress vps;
  /// The in-process pelorin-vps's localiser: "visual" answers a frame from its pixels against
  /// the maps of `mapsDir`; "test" from its tracking pose and the offset where the phone's
  /// tracking frame lies in the map frame; empty: visual where the phone's camera sees the floor
  /// and a map is there, else test (LocaliserChoice).
  std::string localiser;
  /// The visual localiser's map files; empty: "maps" beside the program's folder, where the
  /// build puts the sample floor's.
  std::string mapsDir;
  /// That offset, given once (--offset X,Y,Z,YAW); unset: where the phone's tracking starts.
  std::optional<std::array<double, 4>> offset;
  /// The simulated phone's tracking drift: percent of the distance walked, degrees of heading a
  /// minute (--drift P,D).
  std::array<double, 2> drift{1, 0.5};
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
  /// The read-only data folder (packaged bundles and files, never written); empty: beside the
  /// program.
  std::string dataDir;
  /// The folder everything the run writes goes into; empty: a fresh one under the system's
  /// temporary folder. Kept after the run.
  std::string runDir;
  /// A download cache to share between runs; empty: the run folder's own.
  std::string cacheDir;
  /// Where the AR view's pictures at each event and the floor plan go; empty: none.
  std::string picturesDir;
  /// The run as an MP4 at 30 frames per second of simulated time; empty: none.
  std::string videoFile;
  /// A window for a person to watch and drive the run; the run ends when it closes.
  bool window = false;
  /// The phone camera sensor's noise, exposure and gain.
  SensorSettings sensor;
  /// Where the scan of the run's camera frames goes (--record-scan); empty: none.
  std::string recordScanDir;
  /// Camera frames kept in the scan per second of the run's clock (0: every frame).
  double scanFramesPerSecond = 2;
  bool help = false;
  /// Empty when the command line was understood.
  std::string error;
};

DesktopOptions ParseDesktopOptions(const std::vector<std::string>& args);
/// The option summary with the scenario step table.
std::string DesktopUsage();

}  // namespace pel::desktop
