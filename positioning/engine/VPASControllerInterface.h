#pragma once
// The positioning facade: the one object the AR front-ends drive. It owns the engine, writes the
// shared positioning configuration and forwards the engine's operations.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "positioning/client/ARSingleton.h"
#include "positioning/client/VPASEnums.h"
#include "positioning/client/VPASLocEventHandler.h"
#include "positioning/client/VPASState.h"
#include "positioning/engine/BaseVPASController.h"
#include "positioning/engine/VPASTrackEventHandler.h"

namespace pel {

class VPASControllerInterface : public ARSingleton<VPASControllerInterface> {
 public:
  /// Always the map-mode engine, replacing any earlier one; the argument is not read.
  void SetVPASMode(int32_t mode);
  // The cast selects the int32_t overload, so both forms end in the same implementation.
  void SetVPASMode(VPASMode mode) { SetVPASMode(static_cast<int32_t>(mode)); }
  /// 0 or 1 is stored; other values are ignored.
  void SetCameraMode(int32_t mode);
  void SetBackgroundMode(int32_t mode);
  void SetScreenOrientation(int32_t mode);
  /// 0, 1 or 2 is stored; other values are ignored.
  void SetTrackerType(int32_t type);
  void SetVPAS(int32_t vpasMode, int32_t cameraMode, int32_t backgroundMode, int32_t orientation);

  void SetVpasServerData(const std::string& prefix, const std::string& trackFrame, const std::string& createSession,
                         const std::string& destroySession);
  void SetVpasServerData(const std::string& prefix, const std::string& mapId, const std::string& trackFrame,
                         const std::string& createSession, const std::string& destroySession);
  void SetVpasServerDataForMap(const std::string& prefix, const std::string& trackFrame,
                               const std::string& createSession, const std::string& getLocation,
                               const std::string& destroySession);
  void SetVpasServerDataForOpenMap(const std::string& prefix, const std::string& mapId,
                                   const std::string& createSession, const std::string& getLocation,
                                   const std::string& trackFrame, const std::string& destroySession);
  /// Also the location requests' address: beside the frames' (their last path piece
  /// "getlocation"), so the location request after a map-id session reaches the same server.
  void SetVpasServerDataForOpenMap(const std::string& prefix, const std::string& createSession,
                                   const std::string& trackFrame, const std::string& destroySession);
  /// The log collector's address (the error reports').
  void SetVpasLogCollectorUrl(const std::string& url);
  void SetGPSLocationData(double lat, double lng);
  void SetRequestVPASInterval(int32_t time);

  void SetCameraIntrinsics(const std::vector<float>& params);
  // The forms with width and height also store the size to adjust to; those without leave the
  // earlier size in place.
  void SetCameraIntrinsics(int32_t width, int32_t height, const std::vector<float>& params);
  void SetCameraIntrinsics(float fx, float fy, float cx, float cy);
  void SetCameraIntrinsics(int32_t width, int32_t height, float fx, float fy, float cx, float cy);
  void SetInitialModelMatrix(const std::vector<float>& rotation, const std::vector<float>& translation);

  void InitTalvoVPAS(int32_t poiId, int32_t mapId);
  void InitTalvoVPAS(const std::string& videoPath);
  void InitTalvoVPAS(const std::string& videoPath, const std::string& posePath);

  void SetCameraImage(const std::vector<uint8_t>& bytes);
  void SetCameraImage(uint8_t* yPlane, uint8_t* uvPlane, int32_t width, int32_t height);
  void SetCameraImageForPreview(const std::vector<uint8_t>& bytes, int32_t width, int32_t height);
  void SetCameraImageForAlgo(const std::vector<uint8_t>& bytes, int32_t width, int32_t height);
  void SetCameraImageForAlgo(uint8_t* grayImage, int32_t width, int32_t height);
  void TrackFrame();
  void TrackFrame(const std::vector<float>& vioPose, bool useLocPose);
  /// Whether this frame's camera image is needed (see BaseVPASController::FrameWanted); the
  /// front-ends ask before they acquire, convert or turn it.
  bool FrameWanted();
  int32_t GetFrameID();
  int32_t StopRequestVPASServer();
  int32_t PauseRequestVPASServer();
  int32_t ResumeRequestVPASServer();
  std::string GetVersion();

  // Takes effect only if an engine exists, and must be repeated after SetVPASMode, which installs
  // a new one.
  void RegisterVPASTrackEventHandler(VPASTrackEventHandler handler);
  void UnRegisterVPASTrackEventHandler();
  void RegisterVPASLocEventHandler(VPASLocEventHandler handler);
  void UnRegisterVPASLocEventHandler();
  void RegisterVideoDecodeEventHandler(std::shared_ptr<IVideoDecodeEventHandler> handler);
  void UnRegisterVideoDecodeEventHandler();
  void EnableBackgroundView();
  void DisableBackgroundView();

  VPASState GetVPASState() const;
  void ResetVPAS();
  void DestroyVPAS();
  void ReleaseUnitySDK();
  void SetChoosedMapId(int32_t index);

  Mat4 GetCameraRotateMatrixInUnity() const;
  Vec4 GetCameraTranslationVec4InUnity() const;
  Mat4 GetModelRotateMatrixInUnity() const;
  Vec4 GetModelTranslationVec4InUnity() const;
  bool GetVPASTrackStatus() const;

  // Null until SetVPASMode runs. Ownership is shared: code that copied this pointer keeps the old
  // engine alive after a replacement, while this object already talks to the new one.
  std::shared_ptr<BaseVPASController> mBaseVPASController;

 private:
  /// The device's phone type and user id by platform, then the log line.
  void SetDeviceIdentity(bool withIds);
  /// The engine, or null with one error line.
  BaseVPASController* Engine(const char* operation) const;
};

}  // namespace pel
