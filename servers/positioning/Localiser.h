#pragma once
// Positions one frame on a session's map. The frame's picture and intrinsics are handed over so
// that a localiser matching pixels against the floor can take the place of the test localiser.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pel::vps_server {

/// 12 values: the rotation's three columns, then the translation.
using PoseValues = std::array<double, 12>;

struct LocaliserFrame {
  std::string sessionId;
  int64_t mapId = 0;
  int32_t frameId = 0;
  double timestampMs = 0;
  /// K row by row; empty when the request carried none.
  std::vector<float> intrinsics;
  /// The camera in the device's tracking frame.
  PoseValues trackingPose{};
  /// The gray frame as JPEG, and its size.
  std::string jpeg;
  int32_t width = 0;
  int32_t height = 0;
};

struct LocaliserAnswer {
  enum class Outcome { Positioned, NotPositioned, Lost };
  Outcome outcome = Outcome::NotPositioned;
  /// The camera in the map frame (when positioned).
  PoseValues pose{};
};

class Localiser {
 public:
  virtual ~Localiser() = default;
  /// Called from request threads, possibly at the same time.
  virtual LocaliserAnswer Locate(const LocaliserFrame& frame) = 0;
  /// False when the localiser has no map for `mapId`: sessions on it are refused.
  virtual bool Covers(int64_t /*mapId*/) const { return true; }
};

}  // namespace pel::vps_server
