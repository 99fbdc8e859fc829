#pragma once
// What the scenario's last navigation run did, for the report.
#include <string>

namespace pel {
class World;
}

namespace pel::desktop {

struct NavigationRecord {
  explicit NavigationRecord(World&) {}
  /// The record of the current world, made on first use.
  static NavigationRecord& Of(World& world);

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
  /// Length of the route when the run started (m).
  float routeLength = 0;
  /// Frame-clock seconds the run started at.
  double startedAt = 0;
};

}  // namespace pel::desktop
