/*
 * Draws the phone's camera images from its true pose. The device asks for one through the callback
 * set by Serve, and AfterFrame draws one when the scan still wants a frame; both go through Take,
 * which works out the sensor's effects, renders, and hands scan frames on with their depth.
 * AfterFrame must run after each frame, because the pose and time it stores are what the next
 * image's motion blur is measured against.
 */
#include "apps/desktop/PhoneCamera.h"

#include <cmath>
#include <cstring>

#include "apps/desktop/FloorView.h"
#include "apps/desktop/ScanRecorder.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace pel::desktop {
namespace {

/// The point whose image motion stands for the whole frame's: this far along the view.
constexpr float kBlurProbeMetres = 10;

CameraIntrinsics Pinhole(const ARCameraIntrinsics& k) {
  CameraIntrinsics out;
  out.fx = k.focalLength.x, out.fy = k.focalLength.y;
  out.cx = k.principalPoint.x, out.cy = k.principalPoint.y;
  out.width = k.resolution.x, out.height = k.resolution.y;
  return out;
}

/// Where `point` shows in the image of a camera at `pose` (pixels from the top left).
std::optional<Vec2> Project(const CameraPose& pose, Vec3 point, const CameraIntrinsics& k) {
  const Vec3 c = glm::inverse(pose.rotation) * (point - pose.position);
  // Points behind the camera or closer than 0.1 m give no position; the division below needs c.z
  // well above zero.
  if (c.z < 0.1f) return std::nullopt;
  // Image y grows downwards while the camera's y points up, hence the minus: a point above the
  // axis lands on a row smaller than cy.
  return Vec2(k.cx + k.fx * c.x / c.z, k.cy - k.fy * c.y / c.z);
}

}  // namespace

Quat PhoneCamera::SensorTurn() { return glm::angleAxis(glm::radians(-90.0f), Vec3(0, 0, 1)); }

PhoneCamera::PhoneCamera(World& world, Renderer& renderer, FloorView& floor, SensorSettings sensor, uint32_t seed)
    : world_(world), renderer_(renderer), floor_(floor), sensor_(sensor), seed_(seed) {}

void PhoneCamera::Serve(SimulatedARDevice& device) {
  // The callback holds plain pointers to this camera and the device, so both must outlive its use.
  const SimulatedARDevice* source = &device;
  device.SetImageSource([this, source](const ARPose& truth, uint8_t* gray, int width, int height) {
    const CameraIntrinsics k = Pinhole(source->IntrinsicsFor(width, height));
    const bool kept = scan_ && scan_->Wants(world_.time().time());
    const GrayImage frame = Take(truth, k, kept);
    if (frame.width != width || frame.height != height) {
      SimulatedARDevice::SyntheticImage(truth, gray, width, height);
      return;
    }
    std::memcpy(gray, frame.pixels.data(), frame.pixels.size());
  });
}

void PhoneCamera::AfterFrame(const SimulatedARDevice& device, const ARPose& truth) {
  const double now = world_.time().time();
  ARCameraIntrinsics current;
  // The frames the positioning library does not send are taken for the scan all the same.
  if (scan_ && scan_->Wants(now) && device.TryGetIntrinsics(current)) Take(truth, Pinhole(current), true);
  // Stored after the scan's frame is drawn; any earlier, that frame would be compared with its own
  // pose and get no blur.
  last_ = CameraPose{truth.position, truth.rotation * SensorTurn()};
  lastSeconds_ = now;
}

GrayFrameSettings PhoneCamera::EffectsFor(const CameraPose& sensor, const CameraIntrinsics& k, double now) {
  GrayFrameSettings effects;
  effects.noiseSigma = sensor_.noiseSigma;
  // The frame count gives successive images different noise seeds, while the same seed_ and order
  // of frames repeat them.
  effects.noiseSeed = seed_ * 2654435761u + ++frames_;
  effects.gain = sensor_.gain;
  const double dt = now - lastSeconds_;
  // The first frame, an image at the same time as the stored pose, and a zero exposure get noise
  // and gain but no blur.
  if (lastSeconds_ < 0 || dt <= 0 || sensor_.exposureMs <= 0) return effects;
  // How far the image of a point ahead moved since the last frame, scaled to the exposure.
  const Vec3 ahead = sensor.position + sensor.rotation * Vec3(0, 0, kBlurProbeMetres);
  const std::optional<Vec2> before = Project(last_, ahead, k);
  if (!before) return effects;
  // The probe lies on the current view axis, so it now shows at (cx, cy). A 10 ms exposure with
  // frames 20 ms apart takes half of its motion: 12 pixels moved smear over 6.
  const Vec2 smear = (Vec2(k.cx, k.cy) - *before) * static_cast<float>(sensor_.exposureMs / 1000 / dt);
  effects.motionBlurPixels = glm::length(smear);
  effects.motionBlurAngle = glm::degrees(std::atan2(smear.y, smear.x));
  return effects;
}

GrayImage PhoneCamera::Take(const ARPose& truth, const CameraIntrinsics& k, bool kept) {
  const double now = world_.time().time();
  const CameraPose sensor{truth.position, truth.rotation * SensorTurn()};
  const GrayFrameSettings effects = EffectsFor(sensor, k, now);
  DepthImage depth;
  GrayImage frame;
  floor_.Draw([&](const GameObject& floor) { frame = renderer_.RenderGrayFrame(sensor, k, effects, &floor, kept ? &depth : nullptr); });
  // Both callers set kept only when a scan exists, so scan_ is not null here.
  if (kept && !frame.empty()) scan_->Add({frame, depth, k, ScanRecorder::CameraToMap(sensor.position, sensor.rotation), now});
  return frame;
}

}  // namespace pel::desktop
