#pragma once
// A phone's AR tracking simulated from a walk: `truth` gives the camera's true pose in the map
// (content) frame at the world's clock. The tracking frame starts where the walk starts (its
// place, and its heading about the vertical), like a phone whose tracking starts where the app
// opened, and it drifts as a phone's does, so the reported poses slowly part from the truth.
// Serves both the AR framework and the maker's AR engine.
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "engine/ar/ARDevices.h"

namespace pel {

struct SimulatedARDeviceOptions {
  /// Tracking drift: share of the distance walked (each stretch of kDriftStretchMetres in a
  /// direction of its own, drawn from `driftSeed`, so walking back does not undo it), and
  /// heading per minute.
  float driftPercentOfDistance = 1;
  float driftDegreesPerMinute = 0.5f;
  uint32_t driftSeed = 1;
  /// The session starts tracking this long after the device is made.
  double startSeconds = 0.5;
  /// The camera configurations, largest first; intrinsics scale with the chosen one.
  std::vector<ARCameraConfiguration> configurations{{1920, 1080}, {1280, 720}, {640, 480}};
  /// Focal length as a share of the image width.
  float focalPerWidth = 0.75f;
  /// The maker engine's device check.
  bool arEngineSupported = false;
  /// The maker engine's camera texture and its preview image.
  glm::ivec2 textureSize{1920, 1080};
  glm::ivec2 previewSize{1280, 720};
};

class SimulatedARDevice : public ARFrameworkDevice, public AREngineDevice {
 public:
  static constexpr int kSessionInitializing = 6;
  static constexpr float kDriftStretchMetres = 5;

  /// Fills a width x height gray image seen from the camera's true pose.
  using ImageSource = std::function<void(const ARPose& truth, uint8_t* gray, int width, int height)>;

  SimulatedARDevice(World& world, std::function<ARPose()> truth, SimulatedARDeviceOptions options = {});
  ~SimulatedARDevice() override;
  SimulatedARDevice(const SimulatedARDevice&) = delete;
  SimulatedARDevice& operator=(const SimulatedARDevice&) = delete;

  /// Replaces the synthetic picture (for example by a rendered view of the floor).
  void SetImageSource(ImageSource source) { imageSource_ = std::move(source); }
  /// The pinhole intrinsics of the camera's images of that size (both devices' images are
  /// formed by the same lens: focal length a fixed share of the width, principal point in the
  /// middle).
  ARCameraIntrinsics IntrinsicsFor(int width, int height) const;
  /// Where the tracking frame lies in the map frame now: truth = mapFromTracking * tracking.
  Mat4 mapFromTracking() const;
  ARPose truePose() const { return truth_(); }
  /// Brings the clock-driven state (session start, drift) up to the world's clock.
  void Sync();
  /// Off: tracking is lost (no pose, no image) until it is switched on again.
  void SetTracking(bool on);

  // ARFrameworkDevice
  std::vector<ARCameraConfiguration> configurations() const override { return options_.configurations; }
  void SetCurrentConfiguration(int index) override;
  int sessionState() const override { return state_; }
  bool TryGetIntrinsics(ARCameraIntrinsics& intrinsics) const override;
  bool TryAcquireLatestCpuImage(ARCpuImage& image) override;
  bool ConvertToGray(const ARCpuImage& image, uint8_t* destination, size_t size) override;
  void Release(ARCpuImage& image) override;
  ARPose cameraPose() const override;

  // AREngineDevice
  bool IsSupported() const override { return options_.arEngineSupported; }
  int frameTrackingState() const override { return state_ == kSessionTracking ? kTracking : 1; }
  ARPose frameCameraPose() const override { return cameraPose(); }
  bool cameraTextureAvailable() const override { return state_ == kSessionTracking; }
  AREngineIntrinsics imageIntrinsics() const override;
  ARPreviewImage AcquirePreviewImage() override;
  void ReleasePreviewImage(ARPreviewImage& image) override;

  /// The picture made when no source is set: a pattern that moves as the camera turns and walks.
  static void SyntheticImage(const ARPose& truth, uint8_t* gray, int width, int height);

 private:
  /// A level direction at random, for the next stretch of drift.
  Vec3 NextDriftDirection();

  World& world_;
  std::function<ARPose()> truth_;
  SimulatedARDeviceOptions options_;
  ImageSource imageSource_ = SyntheticImage;
  int frameService_ = 0;
  int state_ = kSessionInitializing;
  bool started_ = false;
  bool tracking_ = true;
  int current_ = 0;
  double startTime_ = 0;
  std::optional<double> lastTime_;
  Vec3 lastPosition_{0};
  /// Where the walk started: the tracking frame's origin and heading in the map frame.
  Mat4 origin_{1.0f};
  /// The drift: a shift and a turn about the vertical, in the tracking frame.
  Vec3 driftShift_{0};
  Vec3 driftDirection_{0, 0, 1};
  float walkedInStretch_ = 0;
  std::mt19937 driftRandom_;
  float driftDegrees_ = 0;
  std::vector<uint8_t> preview_;
  std::vector<uint8_t> cpuImage_;
};

}  // namespace pel
