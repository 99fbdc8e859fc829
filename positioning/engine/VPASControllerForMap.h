#pragma once
// The map-mode positioning engine: the start-up chain (user data, permissions, session, native
// query system, callbacks) and, once per frame, the tracking step that hands the gray plane and
// the tracking pose to the native library and reports the fused pose in content coordinates.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "positioning/client/VPASBundleDataController.h"
#include "positioning/engine/BaseVPASController.h"
#include "positioning/engine/FixPlausibility.h"
#include "vpasplugin/vpasplugin.h"

namespace pel {

class VPASControllerForMap : public BaseVPASController,
                             public VPASBundleDataController::IVPASCallback,
                             public std::enable_shared_from_this<VPASControllerForMap> {
 public:
  VPASControllerForMap();
  ~VPASControllerForMap() override;

  using BaseVPASController::SetCameraImage;
  using BaseVPASController::SetCameraImageForAlgo;
  void SetCameraImage(uint8_t* yPlane, uint8_t* uvPlane, int32_t width, int32_t height) override;
  void SetCameraImageForAlgo(uint8_t* grayImage, int32_t width, int32_t height) override;
  void AwakeVPAS() override;
  void StartVPAS() override;
  void InitTalvoVPAS(int32_t poiId, int32_t mapId) override;
  void InitTalvoVPAS(const std::string& videoPath) override;
  void InitTalvoVPAS(const std::string& videoPath, const std::string& posePath) override;
  void TrackFrame() override;
  void TrackFrame(const std::vector<float>& vioPose, bool useLocPose) override;
  /// Only when the library's pacing will send the frame.
  bool FrameWanted() override;
  int32_t GetFrameID() override { return mCameraReturnData.FrameID; }
  void ReleaseUnitySDK() override;
  int32_t StopRequestVPASServer() override;
  int32_t PauseRequestVPASServer() override;
  int32_t ResumeRequestVPASServer() override;
  void OnVPASCallback(const ParsedVPSPbData& parsedVPAS) override { mPbVPSData = parsedVPAS; }
  /// The library's 12 doubles (rotation columns, translation) into content coordinates.
  void ConvertPose(const double* p);

  CameraFrameData mCameraReturnData{};
  VPASPoseResult mVpasResult{nullptr, -1};
  std::array<float, 12> mDefaultVioPose;
  ParsedVPSPbData mPbVPSData{};
  static inline int32_t sInitQuerySystemResult = -1;
  float* mImuPtr = nullptr;
  std::array<float, 9> mImu{};
  /// The 9 intrinsics handed to init_query_system; allocated once, kept for the run.
  static inline float* sCameraIntrinsic = nullptr;
  std::function<void()> mInitQuerySystem;

 private:
  Routine PermissionRoutine(std::string videoPath, std::string posePath);
  Routine StartCamera(int cameraIndex);
  Routine StartVideo(std::string videoPath);
  void RegisterNativeCallbacks(bool video);
  void InitQuerySystem();
  /// The configuration folder for init_query_system, or empty when S5 stops.
  std::string ConfigFolder();
  bool OpenSession();
  /// T5: false when the frame is to be skipped.
  bool ReadFrameSource(double timeStamp);
  /// The time stamp of this frame's camera image, in ms since 1970.
  static double FrameTimeStamp();
  void DrawBackground();

  /// Planes owned here (the two-plane form); freed at destruction.
  uint8_t* mOwnedY = nullptr;
  uint8_t* mOwnedUV = nullptr;
  size_t mOwnedSize = 0;
  /// A pose the phone cannot be at (off the floor, or a jump it cannot have made) is no fix.
  FixPlausibility mPlausibility;
};

}  // namespace pel
