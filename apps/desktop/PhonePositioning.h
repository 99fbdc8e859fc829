#pragma once
// The phone's real positioning in a desktop run: pelorin-vps in-process, and a simulated AR
// device carried at the user's eyes, whose frames the module's AR front-end positions. Keeps what
// the report says of it.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/ar/SimulatedARDevice.h"
#include "servers/positioning/VpsServer.h"

namespace pel {
class GameMgr;
class World;
}

namespace pel::desktop {

class PhoneCamera;
class SimulatedUser;
class Timeline;

/// pelorin-vps on its own threads, on 127.0.0.1 at the given ports.
class InProcessVps {
 public:
  /// Ports: positioning, map-id lookup, log collector (0: a free one); with the visual
  /// localiser when `visualMaps` names its maps' folder, else the test one.
  bool Start(const std::array<int, 3>& ports, const std::string& visualMaps, std::string& error);
  ~InProcessVps();
  vps_server::VpsServer* server() { return server_.get(); }

 private:
  std::unique_ptr<vps_server::VpsServer> server_;
  std::thread thread_;
};

struct LocateSummary {
  bool located = false;
  double firstFixSeconds = 0;
  int signalMax = 0;
  double positionErrorMedianMetres = 0;
  double positionErrorMaxMetres = 0;
  /// Frames the in-process pelorin-vps answered positioned, and not positioned.
  int fixes = 0;
  int notPositioned = 0;
  /// Who answered: "visual", "test", "simulated" or "external" (another pelorin-vps).
  std::string localiser;
};

class PhonePositioning {
 public:
  /// `localServer` (may be null: another pelorin-vps answers) answers with `localiser`
  /// ("visual" or "test"); its test localiser is told once where the phone's tracking frame
  /// lies: `offset`, else where the tracking starts. `camera` (may be null: a synthetic
  /// picture) takes the phone's camera images.
  PhonePositioning(World& world, Timeline& timeline, vps_server::VpsServer* localServer, const std::string& localiser,
                   std::optional<vps_server::TrackingOffset> offset, PhoneCamera* camera,
                   SimulatedARDeviceOptions phone = {});
  ~PhonePositioning();

  /// Makes the phone once the user stands on the floor; `truth` is where it really is.
  void Attach(std::function<ARPose()> truth);
  /// The phone's tracking on or off (the scenario's "locate" step).
  void SetTracking(bool on);
  /// Run after each frame: the fix, its error against the truth, the locate state.
  void AfterFrame();
  bool located() const { return summary_.located; }
  LocateSummary Summary() const;

 private:
  /// The locate state's changes on the timeline: the signal rising with fixes, falling without
  /// them, the location lost and found again, with the tips shown.
  void TellLocateState(const GameMgr& game);

  World& world_;
  Timeline& timeline_;
  /// Sets the local server's offset once the phone tracks, when none was given.
  void OffsetAtStart();

  vps_server::VpsServer* server_;
  std::string localiser_;
  bool offsetSet_ = false;
  PhoneCamera* camera_;
  SimulatedARDeviceOptions phone_;
  std::unique_ptr<SimulatedARDevice> device_;
  bool tracking_ = true;
  LocateSummary summary_;
  std::vector<double> errors_;
  int lastSignal_ = 0;
  bool wasLocated_ = false;
  bool lost_ = false;
};

}  // namespace pel::desktop
