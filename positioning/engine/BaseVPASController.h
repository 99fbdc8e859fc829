#pragma once
// The positioning engine's base: frame buffers, the user record, the optional camera-background
// quad, the intrinsics and initial-model setters, and the defaults of what the map-mode engine
// overrides. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "positioning/client/VPASLocEventHandler.h"
#include "positioning/client/VPASUserData.h"
#include "positioning/engine/FrameData.h"
#include "positioning/engine/VPASTrackEventHandler.h"

namespace pel {

/// Told when a played recording ends.
class IVideoDecodeEventHandler {
 public:
  virtual ~IVideoDecodeEventHandler() = default;
  virtual void OnVideoFinished() = 0;
};

class BaseVPASController {
 public:
  /// Logs "BaseVPASController Construct".
  BaseVPASController();
  virtual ~BaseVPASController() = default;

  virtual void SetCameraImage(const std::vector<uint8_t>& bytes);
  /// Takes both planes over (malloc'ed; freed here or by the subclass).
  virtual void SetCameraImage(uint8_t* yPlane, uint8_t* uvPlane, int32_t width, int32_t height);
  virtual void SetCameraImageForPreview(const std::vector<uint8_t>& bytes, int32_t width, int32_t height);
  virtual void SetCameraImageForAlgo(const std::vector<uint8_t>& bytes, int32_t width, int32_t height);
  /// The plane stays the caller's and must live until TrackFrame has run.
  virtual void SetCameraImageForAlgo(uint8_t* grayImage, int32_t width, int32_t height);
  virtual void AwakeVPAS();
  virtual void StartVPAS();
  virtual void InitTalvoVPAS(int32_t poiId, int32_t mapId);
  virtual void InitTalvoVPAS(const std::string& videoPath);
  virtual void InitTalvoVPAS(const std::string& videoPath, const std::string& posePath);
  virtual void TrackFrame();
  virtual void TrackFrame(const std::vector<float>& vioPose, bool useLocPose);
  /// Whether the frame about to be tracked needs its camera image handed over first; when not,
  /// TrackFrame may be called with the image of an earlier frame, which is then not sent.
  virtual bool FrameWanted();
  virtual int32_t GetFrameID();
  virtual void ReleaseUnitySDK();
  virtual int32_t StopRequestVPASServer();
  virtual int32_t PauseRequestVPASServer();
  virtual int32_t ResumeRequestVPASServer();

  /// reset_lib on Android, else -1.
  static int32_t ResetVPAS();
  void DestroyVPAS();
  void ShowBackgroundPlane(bool show);
  void CreateSession(int32_t arKey, double lat, double lng);
  void CreateSession(const std::string& phoneType, double lat, double lng);
  void CreateSessionForOpenMap(int32_t resourceId, int32_t projectId, double lat, double lng,
                               const std::string& phoneType);
  void CreateSessionWithMapId(int32_t mapId, int32_t poiId, int32_t appId);
  /// Needs 9 values (K row by row); otherwise logged and the built-in values stay.
  void SetCameraIntrinsics(const std::vector<float>& params);
  void SetCameraIntrinsics(float fx, float fy, float cx, float cy);
  /// Needs 9 rotation values (row by row) and 3 translation values; otherwise logged, no change.
  void SetInitialModelMatrix(const std::vector<float>& rotation, const std::vector<float>& translation);
  std::string GetVersion() const;
  /// A new dstWidth x dstHeight image of `channels` bytes per pixel (bilinear).
  static std::vector<uint8_t> ResizeImage(const std::vector<uint8_t>& source, int32_t sourceWidth,
                                          int32_t sourceHeight, int32_t dstWidth, int32_t dstHeight,
                                          int32_t channels = 1);

  Mat4 mInvertYM;
  std::shared_ptr<Texture> mYTexture;
  std::shared_ptr<Texture> mUvTexture;
  std::optional<FrameData> mFrameData;
  std::optional<TalvoARInternal::VPASUserData> mVpasUserData;
  Ref<GameObject> mBackgroundPlane;
  std::shared_ptr<Material> mBackgroundPlaneMaterial;
  bool mInitARSuccessfully = false;
  Mat4 VPASCameraRotateMatrix{1.0f};
  Vec4 VPASCameraTranslationVec4{0.0f};
  Mat4 ModelRotateMatrixInUnity{1.0f};
  Vec4 ModelTranslationVec4InUnity{0.0f};
  Mat4 CameraRotateMatrixInUnity{1.0f};
  Vec4 CameraTranslationVec4InUnity{0.0f};
  bool VPASTrackStatus = false;
  std::optional<VPASLocEventHandler> PASLocEventHandler;
  std::optional<VPASTrackEventHandler> PASTrackEventHandler;
  std::shared_ptr<IVideoDecodeEventHandler> VideoDecodeEventHandler;
  Mat4 mInitModelPoseR{1.0f};
  Vec4 mInitModelPoset{1.0f, 1.0f, 1.0f, 1.0f};

 protected:
  /// The user record for the platform (Android, iOS), logged; none elsewhere.
  void BuildUserData();

 private:
  void SetUpBackground();
  void CopyResized(const std::vector<uint8_t>& bytes, int32_t width, int32_t height, int32_t channels,
                   std::vector<uint8_t>& into);
};

}  // namespace pel
