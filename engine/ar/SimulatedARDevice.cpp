/*
 * Turns the true camera path given by `truth_` into the poses, session state and images of a
 * tracking phone. Sync follows the world's clock: it waits out the start delay, fixes the tracking
 * frame at the camera's place then, and from there on adds up drift. mapFromTracking joins that
 * origin and the drift into one transform, and cameraPose applies its inverse to the truth. Images
 * are drawn from the true pose, so only the reported poses drift. The image calls of both device
 * interfaces are gated by the one `state_`.
 */
#include "engine/ar/SimulatedARDevice.h"

#include <cmath>
#include <cstring>

#include "engine/core/World.h"

namespace pel {
namespace {

Mat4 Yaw(float degrees) { return glm::rotate(Mat4(1.0f), glm::radians(degrees), Vec3(0, 1, 0)); }

// Only the level part of the forward vector counts, so pitch is ignored. The angle is 0 along +z
// and 90 along +x, the same sense in which Yaw turns, so the two can be combined.
float HeadingOf(Quat rotation) {
  const Vec3 forward = rotation * vec3::forward;
  return glm::degrees(std::atan2(forward.x, forward.z));
}

}  // namespace

SimulatedARDevice::SimulatedARDevice(World& world, std::function<ARPose()> truth, SimulatedARDeviceOptions options)
    : world_(world),
      truth_(std::move(truth)),
      options_(std::move(options)),
      startTime_(world.time().time()),
      driftRandom_(options_.driftSeed) {
  // The callback captures `this`, so the destructor has to remove the service before the object
  // goes.
  frameService_ = world_.AddFrameService([this] { Sync(); });
}

SimulatedARDevice::~SimulatedARDevice() { world_.RemoveFrameService(frameService_); }

void SimulatedARDevice::Sync() {
  const double now = world_.time().time();
  if (!started_) {
    // With the device made at world time 10 and a delay of 0.5, the session starts at the first
    // Sync at or after 10.5.
    if (now < startTime_ + options_.startSeconds) return;
    const ARPose start = truth_();
    // Only position and heading go into the origin. The tracking frame therefore stays level, and
    // a tilted phone still reports its tilt.
    origin_ = glm::translate(Mat4(1.0f), start.position) * Yaw(HeadingOf(start.rotation));
    lastPosition_ = start.position;
    lastTime_ = now;
    driftDirection_ = NextDriftDirection();
    // Must be set before SetTracking, which reports tracking only once started. Passing
    // `tracking_` keeps a switch-off made before the start in force.
    started_ = true;
    SetTracking(tracking_);
    return;
  }
  const Vec3 position = truth_().position;
  // The error grows with every metre walked, whichever way, in a direction of its own for each
  // stretch: a walk back or round a loop does not undo it.
  const float step = glm::length(position - lastPosition_);
  // A step of 2 m at 1 percent moves the shift by 0.02 m.
  driftShift_ += driftDirection_ * (step * options_.driftPercentOfDistance / 100.0f);
  walkedInStretch_ += step;
  if (walkedInStretch_ >= kDriftStretchMetres) {
    walkedInStretch_ = 0;
    driftDirection_ = NextDriftDirection();
  }
  // At 0.5 degrees per minute, 30 seconds add 0.25 degrees, even when the camera stands still or
  // tracking is off.
  driftDegrees_ += static_cast<float>((now - *lastTime_) / 60.0) * options_.driftDegreesPerMinute;
  lastPosition_ = position;
  lastTime_ = now;
}

Vec3 SimulatedARDevice::NextDriftDirection() {
  // The generator is seeded from the options, so the same seed gives the same series of directions
  // on every run.
  std::uniform_real_distribution<float> turn(0, 360);
  const float degrees = turn(driftRandom_);
  return Vec3(std::sin(glm::radians(degrees)), 0, std::cos(glm::radians(degrees)));
}

void SimulatedARDevice::SetTracking(bool on) {
  tracking_ = on;
  const int state = started_ && on ? kSessionTracking : kSessionInitializing;
  if (state == state_) return;
  // Stored before the notification, so a listener that asks for the state sees the new one. An
  // unchanged state is not announced.
  state_ = state;
  NotifySessionState(state_);
}

Mat4 SimulatedARDevice::mapFromTracking() const {
  const Mat4 drift = glm::translate(Mat4(1.0f), driftShift_) * Yaw(driftDegrees_);
  // Read backwards, a tracking pose is drift * inverse(origin) * truth. Right after the start the
  // drift is nothing, so the camera sits at the tracking origin with heading 0.
  return origin_ * glm::inverse(drift);
}

ARPose SimulatedARDevice::cameraPose() const {
  const ARPose truth = truth_();
  const Mat4 tracking = glm::inverse(mapFromTracking()) * TRS(truth.position, truth.rotation, vec3::one);
  return ARPose{Vec3(tracking[3]), glm::normalize(glm::quat_cast(Mat3(tracking)))};
}

void SimulatedARDevice::SetCurrentConfiguration(int index) {
  // An index out of range leaves the choice as it was, so `current_` stays valid for any list that
  // is not empty; users of it check for the empty list themselves.
  if (index >= 0 && index < static_cast<int>(options_.configurations.size())) current_ = index;
}

ARCameraIntrinsics SimulatedARDevice::IntrinsicsFor(int width, int height) const {
  // A width of 1920 at 0.75 gives a focal length of 1440 pixels, used for both axes.
  const float focal = options_.focalPerWidth * static_cast<float>(width);
  return ARCameraIntrinsics{Vec2(focal), Vec2(width / 2.0f, height / 2.0f), glm::ivec2(width, height)};
}

bool SimulatedARDevice::TryGetIntrinsics(ARCameraIntrinsics& intrinsics) const {
  if (state_ != kSessionTracking || options_.configurations.empty()) return false;
  const ARCameraConfiguration& c = options_.configurations[static_cast<size_t>(current_)];
  intrinsics = IntrinsicsFor(c.width, c.height);
  return true;
}

bool SimulatedARDevice::TryAcquireLatestCpuImage(ARCpuImage& image) {
  if (state_ != kSessionTracking || options_.configurations.empty()) return false;
  const ARCameraConfiguration& c = options_.configurations[static_cast<size_t>(current_)];
  // There is one buffer for all CPU images: the handle carries only a size, and the next acquire
  // overwrites the pixels.
  cpuImage_.resize(static_cast<size_t>(c.width) * c.height);
  imageSource_(truth_(), cpuImage_.data(), c.width, c.height);
  image = ARCpuImage{true, c.width, c.height, 1};
  return true;
}

bool SimulatedARDevice::ConvertToGray(const ARCpuImage& image, uint8_t* destination, size_t size) {
  const size_t needed = static_cast<size_t>(image.width) * image.height;
  // The buffer must still have the handle's size. A handle from before a change of configuration
  // fails here once a new image has been acquired.
  if (!image.valid || !destination || size < needed || cpuImage_.size() != needed) return false;
  std::memcpy(destination, cpuImage_.data(), needed);
  return true;
}

void SimulatedARDevice::Release(ARCpuImage& image) { image.valid = false; }

AREngineIntrinsics SimulatedARDevice::imageIntrinsics() const {
  const ARCameraIntrinsics k = IntrinsicsFor(options_.textureSize.x, options_.textureSize.y);
  return AREngineIntrinsics{k.focalLength, k.principalPoint, k.resolution};
}

ARPreviewImage SimulatedARDevice::AcquirePreviewImage() {
  if (state_ != kSessionTracking) return {};
  const glm::ivec2 size = options_.previewSize;
  preview_.resize(static_cast<size_t>(size.x) * size.y);
  imageSource_(truth_(), preview_.data(), size.x, size.y);
  // The pointer leads into `preview_`, so it holds only until the next preview is acquired.
  return ARPreviewImage{true, size.x, size.y, preview_.data()};
}

void SimulatedARDevice::ReleasePreviewImage(ARPreviewImage& image) { image = ARPreviewImage{}; }

void SimulatedARDevice::SyntheticImage(const ARPose& truth, uint8_t* gray, int width, int height) {
  if (width <= 0 || height <= 0) return;
  // Stripes that slide with the heading, shaded by the distance walked along x and z.
  const float heading = HeadingOf(truth.rotation);
  const int shift = static_cast<int>(heading / 360.0f * static_cast<float>(width));
  const int shade = static_cast<int>(std::fabs(truth.position.x + truth.position.z) * 8.0f) % 64;
  std::vector<uint8_t> row(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) {
    // The shift is negative for headings below 0, hence the second wrap into 0 to width - 1. At
    // width 1920 and heading -90 the shift is -480, so x = 0 maps to 1440, stripe 45, which is odd
    // and bright.
    const int stripe = ((((x + shift) % width) + width) % width) / 32 % 2;
    // The largest value is 64 + 63 + 96 = 223, so it fits a byte.
    row[static_cast<size_t>(x)] = static_cast<uint8_t>(64 + shade + stripe * 96);
  }
  for (int y = 0; y < height; ++y) {
    std::memcpy(gray + static_cast<size_t>(y) * width, row.data(), row.size());
  }
}

}  // namespace pel
