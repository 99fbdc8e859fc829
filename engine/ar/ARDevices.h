#pragma once
// The phone's AR tracking as the module sees it: the cross-platform AR framework and the phone
// maker's AR engine. A platform back-end (a phone, a simulation) installs its devices in the
// world; with none installed the AR front-ends wait.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace pel {

class World;

/// A camera pose: where the camera is and how it is turned.
struct ARPose {
  Vec3 position{0};
  Quat rotation = IdentityQuat();
};

struct ARCameraConfiguration {
  int width = 0;
  int height = 0;
};

/// Pixels of the current camera image.
struct ARCameraIntrinsics {
  Vec2 focalLength{0};
  Vec2 principalPoint{0};
  glm::ivec2 resolution{0};
};

/// The latest camera image on the processor side, valid until released.
struct ARCpuImage {
  bool valid = false;
  int width = 0;
  int height = 0;
  int handle = 0;
};

class ARFrameworkDevice {
 public:
  static constexpr int kSessionTracking = 7;
  /// A session state's name, for log lines: 0 none, 1 unsupported, 2 checking availability,
  /// 3 needs install, 4 installing, 5 ready, 6 initializing, 7 tracking.
  static std::string SessionStateName(int state);

  virtual ~ARFrameworkDevice() = default;
  virtual std::vector<ARCameraConfiguration> configurations() const = 0;
  virtual void SetCurrentConfiguration(int index) = 0;
  virtual int sessionState() const = 0;
  /// The intrinsics of the current configuration; false while there are none.
  virtual bool TryGetIntrinsics(ARCameraIntrinsics& intrinsics) const = 0;
  virtual bool TryAcquireLatestCpuImage(ARCpuImage& image) = 0;
  /// The whole image as one 8-bit channel (luminance), not mirrored; false when it fails.
  virtual bool ConvertToGray(const ARCpuImage& image, uint8_t* destination, size_t size) = 0;
  virtual void Release(ARCpuImage& image) = 0;
  /// The camera the framework drives, in its tracking frame.
  virtual ARPose cameraPose() const = 0;

  /// `listener` hears each new session state; returns an id.
  int AddSessionStateListener(std::function<void(int)> listener);
  void RemoveSessionStateListener(int id);

 protected:
  void NotifySessionState(int state);

 private:
  std::map<int, std::function<void(int)>> listeners_;
  int nextListener_ = 1;
};

struct AREngineIntrinsics {
  Vec2 focalLength{0};
  Vec2 principalPoint{0};
  glm::ivec2 dimensions{0};
};

/// The preview image of the current frame: its Y plane.
struct ARPreviewImage {
  bool available = false;
  int width = 0;
  int height = 0;
  const uint8_t* yPlane = nullptr;
};

class AREngineDevice {
 public:
  static constexpr int kTracking = 0;

  virtual ~AREngineDevice() = default;
  /// The maker's check that its engine runs on this device.
  virtual bool IsSupported() const = 0;
  virtual int frameTrackingState() const = 0;
  virtual ARPose frameCameraPose() const = 0;
  virtual bool cameraTextureAvailable() const = 0;
  virtual AREngineIntrinsics imageIntrinsics() const = 0;
  virtual ARPreviewImage AcquirePreviewImage() = 0;
  virtual void ReleasePreviewImage(ARPreviewImage& image) = 0;
};

/// The devices of a world (each may be null).
struct ARDevices {
  explicit ARDevices(World&) {}
  static ARDevices& Of(World& world);

  ARFrameworkDevice* framework = nullptr;
  AREngineDevice* engine = nullptr;
};

}  // namespace pel
