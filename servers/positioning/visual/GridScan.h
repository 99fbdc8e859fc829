#pragma once
// A scan of a floor model made by rendering it: places on a grid over every walkable plane of
// the floor, several headings at each, each frame with its depth and true pose, as a phone with
// a depth sensor would record them. The floor is drawn as the desktop runner's phone camera sees
// it: the floor model without the sub-roots the AR content hangs under.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/CameraIntrinsics.h"
#include "engine/render/Mesh.h"
#include "servers/positioning/visual/ScanFolder.h"

namespace pel {
class GameObject;
}

namespace pel::vps_server {

struct GridScanSettings {
  /// Places lie at most this far apart, this far in from a plane's edges, with at least
  /// `minRows` of them across a plane (so that a corridor is seen from its middle and sides).
  float spacing = 3.2f;
  float margin = 1.4f;
  int minRows = 3;
  /// Headings per place, evenly round, and the camera's height and downward pitch.
  int headings = 6;
  float eyeHeight = 1.5f;
  float pitchDegrees = 10;
  CameraIntrinsics camera{960, 960, 640, 360, 1280, 720};
};

/// A floor bundle's floor model loaded and drawn as the desktop runner's phone camera sees it.
class FloorScene {
 public:
  /// Null with `error` set when the bundle, its floor ("Ground") or a renderer cannot be had.
  static std::unique_ptr<FloorScene> Load(const std::string& bundle, std::string& error);
  ~FloorScene();
  FloorScene(const FloorScene&) = delete;
  FloorScene& operator=(const FloorScene&) = delete;

  /// The frame of a camera at `at` turned by `turn` (content frame, engine camera), with its
  /// depth and its pose in the map frame.
  ScanFrame Render(Vec3 at, Quat turn, const CameraIntrinsics& camera);
  /// The gray frame of a camera at `cameraToMap` (rotation's columns, then translation).
  GrayImage RenderAt(const std::array<float, 12>& cameraToMap, const CameraIntrinsics& camera);
  const GameObject& floor() const { return *floor_; }

 private:
  struct Parts;
  explicit FloorScene(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
  GameObject* floor_ = nullptr;
};

/// The floor model's walkable planes (the children of its "Planes" node), as boxes in the
/// content frame; empty when it has none.
std::vector<Bounds> WalkablePlanes(const GameObject& floor);
/// How many frames RenderGridScan makes over `planes`.
size_t GridScanFrames(const std::vector<Bounds>& planes, const GridScanSettings& settings);

/// A hash of the bundle's members (names and bytes, not their times) and the grid's settings:
/// the same for a map built the same way from the same floor. 0 with `error` set when the
/// bundle cannot be read.
uint64_t FloorHash(const std::string& bundle, const GridScanSettings& settings, std::string& error);

/// Loads the floor model of the bundle at `bundle` and renders its grid scan, handing each
/// frame, in order, to `frame` with the number of frames in all; false with `error` set when the
/// floor cannot be had or has no walkable planes.
bool RenderGridScan(const std::string& bundle, const GridScanSettings& settings,
                    const std::function<void(ScanFrame&& frame, size_t total)>& frame, std::string& error);

}  // namespace pel::vps_server
