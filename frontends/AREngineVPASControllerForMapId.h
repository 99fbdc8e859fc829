#pragma once
// The phone-maker AR-engine front-end: reads the camera intrinsics from the AR engine, starts
// positioning for the floor's map and point ids, and each tracked frame hands the gray preview
// image and the tracking pose to the positioning facade; fixes move the content camera and feed
// the locate state. AREngineVPASController is the variant for a resource-and-project
// configuration.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ar/ARDevices.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"

namespace pel {

/// The intrinsics of a preview image from the texture's: scaled by max(W, H) / max(a, b), the
/// larger principal-point value going with the longer side.
struct PreviewIntrinsics {
  float fx = 0, fy = 0, cx = 0, cy = 0;
};
PreviewIntrinsics ScalePreviewIntrinsics(const AREngineIntrinsics& texture, int previewWidth, int previewHeight);

class AREngineFrontEnd : public Component {
 public:
  AREngineFrontEnd();

  Ref<Camera> FirstPersonCamera;
  Ref<Camera> ARContentCamera;
  Ref<GameObject> ARContent;
  Ref<GameObject> ARContentDefault;
  Ref<Text> FPSText;
  Ref<Text> CameraPosText;

  std::vector<float> mCurrentVIOPoseArray = std::vector<float>(12);
  ARPreviewImage mImage;
  Mat4 mInvertZM;
  float mFPSTime = 0;
  int mFPSCount = 0;
  float mFPS = 0;
  bool mVPASPaused = false;
  Mat4 currentPose{1.0f};
  Mat4 arcoreVPSPose{1.0f};
  float newFx = 0, newFy = 0, newCx = 0, newCy = 0;
  int32_t imageWidth = 0, imageHeight = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  virtual void OnVPASTrackSuccess(const Mat4& rotationMatrix, const Vec4& translationVec4) = 0;
  virtual void OnVPASTrackFailed() = 0;
  void OnPauseResumeVPAS();
  virtual void OnModelBtnClick();

 protected:
  virtual void SetServers() = 0;
  virtual void StartPositioning() = 0;
  virtual void EachFrame() {}
  /// Logs of the variant's intrinsics routine.
  virtual bool Verbose() const { return false; }
  void ShowContent();
  static AREngineDevice* Device();

 private:
  Routine IntrinsicsRoutine();
  /// Step 7 of the hand-over: the preview image and the pose, then the image is released.
  void HandOver();
};

class AREngineVPASControllerForMapId : public AREngineFrontEnd {
 public:
  void OnVPASTrackSuccess(const Mat4& rotationMatrix, const Vec4& translationVec4) override;
  void OnVPASTrackFailed() override;
  /// Loads the scene "MainScene".
  void BackToMain();
  std::shared_ptr<Component> Clone() const override;

 protected:
  void SetServers() override;
  void StartPositioning() override;
};

class AREngineVPASController : public AREngineFrontEnd {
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
  bool Verbose() const override { return true; }

 private:
  void RefreshButtonLabel();
};

}  // namespace pel
