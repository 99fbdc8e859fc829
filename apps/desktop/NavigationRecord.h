#pragma once
// What each navigation run of the scenario did, for the report.
#include <string>
#include <vector>

namespace pel {
class World;
}

namespace pel::desktop {

struct NavigationRecord {
  /// A run was started.
  bool started = false;
  std::string target;
  /// "mesh" (the module's own runs) or "graph" (over the waypoint graph).
  std::string source = "mesh";
  /// Started by tapping the destination's entry in the content panel.
  bool throughPanel = false;
  /// Ended by the user pressing the stop button.
  bool stopped = false;
  /// The stop button's distance text when last read, and the whole metres it showed.
  std::string distanceShown;
  int metresShown = -1;
  /// The run ended within arrival distance of its destination.
  bool arrived = false;
  /// From the start of the run to its end (s of frame clock).
  double seconds = 0;
  /// How far the user and the guide character walked while following (m).
  float distanceWalked = 0;
  float guideWalked = 0;
  /// Share of the followed frames in which the guide was nearer to the destination than the user.
  float guideAhead = 0;
  /// Shares of the followed frames in which the content camera showed the guide's middle, and
  /// the far end of the drawn ribbon.
  float guideInView = 0;
  float ribbonInView = 0;
  /// Length of the route when the run started (m).
  float routeLength = 0;
  /// Frame-clock seconds the run started at.
  double startedAt = 0;
};

/// The runs of the current world, in the order they started.
struct NavigationRecords {
  explicit NavigationRecords(World&) {}
  /// The records of the current world, made on first use.
  static NavigationRecords& Of(World& world);
  /// The latest run's record (one that was never started while there is none).
  static NavigationRecord& Last(World& world);
  /// A new record, the latest from now on.
  static NavigationRecord& Start(World& world);

  std::vector<NavigationRecord> runs;
};

}  // namespace pel::desktop
