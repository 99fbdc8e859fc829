#pragma once
// The localiser of tests and the desktop runner: it knows where each simulated device's
// tracking frame lies in the map frame and answers a frame's map pose from its tracking pose,
// with settable noise, latency and losses.
#include <map>
#include <mutex>
#include <optional>
#include <random>

#include "servers/positioning/Localiser.h"
#include "servers/positioning/VpsOptions.h"

namespace pel::vps_server {

class TestLocaliser : public Localiser {
 public:
  explicit TestLocaliser(TestLocaliserOptions options);

  LocaliserAnswer Locate(const LocaliserFrame& frame) override;
  /// The walk's offset, for every session without one of its own.
  void SetOffset(TrackingOffset offset);
  /// The offset of one session's device, in place of the walk's.
  void SetSessionOffset(const std::string& sessionId, TrackingOffset offset);
  /// The last frame that arrived.
  std::optional<LocaliserFrame> lastFrame();

 private:
  TestLocaliserOptions options_;
  std::mutex mutex_;
  std::mt19937 random_;
  std::map<std::string, TrackingOffset> sessionOffsets_;
  std::optional<LocaliserFrame> lastFrame_;
};

}  // namespace pel::vps_server
