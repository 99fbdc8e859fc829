#pragma once
// The phone's real positioning in a desktop run: pelorin-vps in-process, and a simulated AR
// device carried at the user's eyes, whose frames the module's AR front-end positions. Keeps what
// the report says of it.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ar/SimulatedARDevice.h"
#include "servers/positioning/VpsServer.h"

namespace pel {
class World;
}

namespace pel::desktop {

class PhoneCamera;
class SimulatedUser;
class Timeline;

/// pelorin-vps on its own threads, on 127.0.0.1 at the given ports.
class InProcessVps {
 public:
  /// Ports: positioning, map-id lookup, log collector (0: a free one).
  bool Start(const std::array<int, 3>& ports, std::string& error);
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
  int fixes = 0;
};

class PhonePositioning {
 public:
  /// `localServer` (may be null) is told where the phone's tracking frame lies; `camera` (may be
  /// null: a synthetic picture) takes the phone's camera images.
  PhonePositioning(World& world, Timeline& timeline, vps_server::VpsServer* localServer, PhoneCamera* camera);
  ~PhonePositioning();

  /// Makes the phone once the user stands on the floor; `truth` is where it really is.
  void Attach(std::function<ARPose()> truth);
  /// The phone's tracking on or off (the scenario's "locate" step).
  void SetTracking(bool on);
  /// Run after each frame: the localiser's offset, the fix, its error against the truth.
  void AfterFrame();
  bool located() const { return summary_.located; }
  LocateSummary Summary() const;

 private:
  World& world_;
  Timeline& timeline_;
  vps_server::VpsServer* server_;
  PhoneCamera* camera_;
  std::unique_ptr<SimulatedARDevice> device_;
  bool tracking_ = true;
  LocateSummary summary_;
  std::vector<double> errors_;
  int lastSignal_ = 0;
};

}  // namespace pel::desktop
