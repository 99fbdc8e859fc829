#pragma once
// The AR-framework front-end: picks a camera resolution, reads the intrinsics, starts positioning
// for the floor's map and point ids and, just before each frame is drawn, hands the camera's gray
// image and the tracking pose to the positioning facade. A fix moves the content camera, shows
// the content and feeds the locate state. ARFoundationVPASController is the variant for a
// resource-and-project configuration.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ar/ARDevices.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"

namespace pel {

enum class ScreenResolution { Default = 0, High = 1, Low = 2 };

/// The configuration index a resolution setting picks, with the index of the smallest one.
struct ConfigurationChoice {
  int index = 0;
  int smallest = 0;
};
ConfigurationChoice ChooseConfiguration(const std::vector<ARCameraConfiguration>& configurations,
                                        ScreenResolution resolution);

class ARFoundationFrontEnd : public Component {
 public:
  ARFoundationFrontEnd();
  ~ARFoundationFrontEnd() override;

  Ref<Camera> ARFoundationCamera;
  Ref<Camera> ARContentCamera;
  ScreenResolution ARResolution = ScreenResolution::Default;
  Ref<GameObject> ARContent;
  Ref<GameObject> ARContentDefault;
  Ref<Text> FPSText;

  ARFrameworkDevice* mCameraManager = nullptr;
  uint8_t* yPlane = nullptr;
  int32_t mResolutionX = 0, mResolutionY = 0;
  float mFocalLengthX = 0, mFocalLengthY = 0, mPrincipalPointX = 0, mPrincipalPointY = 0;
  bool mTrackingStarted = false;
  std::vector<float> mWorld2CameraArray = std::vector<float>(12);
  float mFPSTime = 0;
  int mFPSCount = 0;
  float mFPS = 0;
  bool mVPASPaused = false;
  Mat4 mInvertZM;
  bool IsTracking = false;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnBeforeRender();
  virtual void OnVPASTrackSuccess(const Mat4& rotationMatrix, const Vec4& translationVec4) = 0;
  virtual void OnVPASTrackFailed() = 0;
  void OnPauseResumeVPAS();
  virtual void OnModelBtnClick();

 protected:
  virtual void SetServers() = 0;
  virtual void StartPositioning() = 0;
  virtual void EachFrame() = 0;
  /// Keeps the pose of the frame (the map-id front-end does).
  virtual void KeepPose(const Mat4&, const Mat4&) {}
  void CountFrame();
  void ShowContent();

 private:
  Routine IntrinsicsRoutine();
  /// Takes the world's AR framework device and listens to its session; false while there is none.
  bool BindDevice();
  void UnbindDevice();
  int listener_ = 0;
  int hook_ = 0;
  size_t yPlaneSize_ = 0;
};

class ARFoundationVPASControllerForMapId : public ARFoundationFrontEnd {
 public:
  Ref<Text> CameraPosText;
  Mat4 matrix{1.0f};
  Mat4 matrixInGL{1.0f};

  void OnVPASTrackSuccess(const Mat4& rotationMatrix, const Vec4& translationVec4) override;
  void OnVPASTrackFailed() override;
  /// Loads scene 0.
  void BackToMain();
  std::shared_ptr<Component> Clone() const override;

 protected:
  void SetServers() override;
  void StartPositioning() override;
  void EachFrame() override;
  void KeepPose(const Mat4& pose, const Mat4& flipped) override;
};

class ARFoundationVPASController : public ARFoundationFrontEnd {
 public:
  Ref<Text> ModelBtnText;
  std::string ResourceId;
  std::string ProjectId;

  void Awake() override;
  void Start() override;
  void OnVPASTrackSuccess(const Mat4& rotationMatrix, const Vec4& translationVec4) override;
  void OnVPASTrackFailed() override;
  void OnModelBtnClick() override;
  std::shared_ptr<Component> Clone() const override;

 protected:
  void SetServers() override;
  void StartPositioning() override;
  void EachFrame() override;

 private:
  void RefreshButtonLabel();
};

}  // namespace pel
