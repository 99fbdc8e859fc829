#pragma once
// The simulated phone's camera: each image it delivers is the renderer's gray frame of the floor
// model from the phone's true pose, at the camera's intrinsics, with the sensor's blur,
// exposure gain and noise. The phone is held upright, so its sensor's landscape image is the
// upright view turned a quarter; the positioning engine turns it back before it is sent.
// Frames nobody reads (the positioning library sends one every so often) are not drawn, but for
// the scan's.
#include <cstdint>

#include "engine/ar/SimulatedARDevice.h"
#include "engine/render/CameraIntrinsics.h"
#include "engine/render/GrayFrame.h"

namespace pel {
class Renderer;
class World;
}  // namespace pel

namespace pel::desktop {

class FloorView;
class ScanRecorder;

/// The camera sensor's effects.
struct SensorSettings {
  /// Standard deviation of the read-out noise, in gray levels (0: none).
  float noiseSigma = 2;
  /// How long each frame is exposed, in milliseconds: the image smears by what the camera's
  /// motion moves it in that time (0: no blur).
  double exposureMs = 10;
  /// The exposure's brightness: gray levels are multiplied by it.
  float gain = 1;
};

class PhoneCamera {
 public:
  /// The sensor's landscape image seen as a camera turned about its view axis from the upright
  /// phone's: image x runs down the upright view, image y to its left.
  static Quat SensorTurn();

  PhoneCamera(World& world, Renderer& renderer, FloorView& floor, SensorSettings sensor, uint32_t seed);

  /// Makes this camera the image source of `device`: the front-ends take an image only for the
  /// frames the positioning library sends, and only those are drawn.
  void Serve(SimulatedARDevice& device);
  /// Run after each frame: the camera's motion for the next frame's blur, and the frame the scan
  /// wants when the library took none.
  void AfterFrame(const SimulatedARDevice& device, const ARPose& truth);
  /// Every frame the scan wants is drawn with its depth and handed to it; null: no scan.
  void RecordInto(ScanRecorder* scan) { scan_ = scan; }

 private:
  /// Draws the frame of the camera at `truth` through `k`, with its depth for the scan when `kept`.
  GrayImage Take(const ARPose& truth, const CameraIntrinsics& k, bool kept);
  GrayFrameSettings EffectsFor(const CameraPose& sensor, const CameraIntrinsics& k, double now);

  World& world_;
  Renderer& renderer_;
  FloorView& floor_;
  SensorSettings sensor_;
  uint32_t seed_;
  uint32_t frames_ = 0;
  ScanRecorder* scan_ = nullptr;
  CameraPose last_;
  double lastSeconds_ = -1;
};

}  // namespace pel::desktop
