/*
 * Feeds camera frames and device poses from AR Engine to the VPAS facade and shows the AR content
 * once the facade reports a position. Awake configures the facade, and Start registers the track
 * handlers, sets the servers and launches a coroutine that waits for usable camera intrinsics
 * before it starts positioning. Meanwhile Update refreshes the shared pose on each tracked frame
 * and hands it over with the preview image. Results come back through the handlers, which move the
 * content camera. Two variants supply the servers, the positioning ids and the reactions to
 * tracking.
 */
#include "frontends/AREngineVPASControllerForMapId.h"

#include <algorithm>
#include <cstdio>

#include "core/GameMgr.h"
#include "core/GlobalValues.h"
#include "engine/core/World.h"
#include "engine/text/Blank.h"
#include "engine/host/HostBridge.h"
#include "frontends/FrontEndShared.h"
#include "positioning/engine/ARConfig.h"
#include "positioning/engine/ARDebugBAR.h"
#include "positioning/engine/VPASControllerInterface.h"
#include "positioning/engine/VPASNumbers.h"

namespace pel {
namespace {

/// Null once the application quits.
VPASControllerInterface* Facade() { return VPASControllerInterface::Instance(); }

std::string Pair(float a, float b) {
  char text[64];
  // snprintf never writes past the buffer; a text too long for it is cut short.
  std::snprintf(text, sizeof text, "(%.1f, %.1f)", a, b);
  return text;
}

std::string Position(Vec3 v) {
  char text[96];
  std::snprintf(text, sizeof text, "Camera position: (%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return text;
}

}  // namespace

// Converts intrinsics given for the camera texture to the preview image. The scale is the ratio of
// the longer sides, so it holds even when one is landscape and the other portrait. A 1920x1080
// texture with focal length 1500 and principal point (960, 540), shown in a 360x640 preview, has
// scale 640 / 1920 = 1/3, giving focal length 500 and principal point (180, 320).
PreviewIntrinsics ScalePreviewIntrinsics(const AREngineIntrinsics& texture, int previewWidth, int previewHeight) {
  const float s = static_cast<float>(std::max(previewWidth, previewHeight)) /
                  static_cast<float>(std::max(texture.dimensions.x, texture.dimensions.y));
  const float larger = std::max(texture.principalPoint.x, texture.principalPoint.y) * s;
  const float smaller = std::min(texture.principalPoint.x, texture.principalPoint.y) * s;
  // The larger principal coordinate goes with the longer side: x in landscape, y in portrait. A
  // square preview counts as landscape.
  const bool landscape = previewWidth >= previewHeight;
  return {texture.focalLength.x * s, texture.focalLength.y * s, landscape ? larger : smaller,
          landscape ? smaller : larger};
}

// The matrix mirrors along z: (1, 2, 3) becomes (1, 2, -3).
AREngineFrontEnd::AREngineFrontEnd() : mInvertZM(glm::scale(Mat4(1.0f), Vec3(1, 1, -1))) {}

AREngineDevice* AREngineFrontEnd::Device() { return ARDevices::Of(World::Get()).engine; }

// These settings reach the facade before positioning can start, since StartPositioning is called
// only at the end of the coroutine that Start launches.
void AREngineFrontEnd::Awake() {
  World::Get().application().SetTargetFrameRate(30);
  VPASControllerInterface* facade = Facade();
  facade->SetVPASMode(VPASMode::Map);
  facade->SetBackgroundMode(static_cast<int32_t>(BackgroundMode::WithoutBackground));
  facade->SetCameraMode(static_cast<int32_t>(CameraMode::NoDeviceCamera));
  facade->SetScreenOrientation(static_cast<int32_t>(ScreenOrientation::Portrait));
  facade->SetTrackerType(static_cast<int32_t>(TrackingType::AREngine));
}

void AREngineFrontEnd::Start() {
  ARDebugBAR::gIsLog = true;
  World::Get().application().SetSleepTimeout(-1);
  // Both callbacks capture this component, so they must not be called once it is gone.
  Facade()->RegisterVPASTrackEventHandler(VPASTrackEventHandler(
      [this](const Mat4& r, const Vec4& t) { OnVPASTrackSuccess(r, t); }, [this] { OnVPASTrackFailed(); }));
  // The servers must be set before the routine runs, because the routine ends by starting
  // positioning.
  SetServers();
  StartRoutine(IntrinsicsRoutine());
}

// Sends the pose that Update has just stored, with the preview image when the facade wants one. If
// it wants one and none is available, nothing is sent for this frame.
void AREngineFrontEnd::HandOver() {
  AREngineDevice* device = Device();
  VPASControllerInterface* facade = Facade();
  if (!device || !facade) return;
  // A frame the library will not send hands over only its pose (see the other front-end).
  if (!facade->FrameWanted()) {
    facade->TrackFrame(mCurrentVIOPoseArray, true);
    return;
  }
  mImage = device->AcquirePreviewImage();
  if (mImage.available && mImage.width > 0) {
    // The engine only reads the plane.
    facade->SetCameraImageForAlgo(const_cast<uint8_t*>(mImage.yPlane), mImage.width, mImage.height);
    // The image is set first so that the pose goes with the image of the same frame.
    facade->TrackFrame(mCurrentVIOPoseArray, true);
  }
  // Released on both paths, and only after TrackFrame, because the facade was given the image's
  // own plane pointer.
  device->ReleasePreviewImage(mImage);
}

void AREngineFrontEnd::Update() {
  AREngineDevice* device = Device();
  if (!device || device->frameTrackingState() != AREngineDevice::kTracking) return;
  // Quitting takes the facade down: nothing of this frame may reach it.
  if (World::Get().input().GetKey(Key::Escape)) {
    World::Get().application().Quit();
    return;
  }
  // The pose must be stored before HandOver, which sends mCurrentVIOPoseArray; IntrinsicsRoutine
  // sends the same array.
  const ARPose pose = device->frameCameraPose();
  currentPose = TRS(pose.position, pose.rotation, vec3::one);
  mCurrentVIOPoseArray = TrackingPoseArray(currentPose, &arcoreVPSPose);
  EachFrame();
  Camera* shown = Verbose() ? FirstPersonCamera.Get() : ARContentCamera.Get();
  if (Text* label = CameraPosText.Get(); label && shown) label->text = Position(shown->transform().position());
  HandOver();
}

// Waits for the device and its camera texture, checks the camera permission, then tries one
// preview image per frame until the intrinsics are usable. The device and facade are fetched again
// after each wait, as either may have gone in the meantime.
Routine AREngineFrontEnd::IntrinsicsRoutine() {
  while (!Device() || !Device()->cameraTextureAvailable()) {
    if (Verbose()) ARDebugBAR::Log("AREngine is getting ready");
    co_await WaitNextFrame{};
  }
  if (Verbose()) ARDebugBAR::Log("Run GetIntrinsics..");
  HostBridge& host = HostOf(World::Get());
  if (!host.HasPermission("android.permission.CAMERA")) {
    ARDebugBAR::Log("Has no Camera Permission..");
    co_await WaitNextFrame{};
    // The permission gets a second look one frame later. If it is still missing the routine ends,
    // and positioning is not started.
    if (!host.HasPermission("android.permission.CAMERA")) {
      co_await WaitNextFrame{};
      co_return;
    }
  }
  newFx = newFy = newCx = newCy = 0;
  imageWidth = imageHeight = 0;
  // Zero means not known yet. A round without a preview image, or with any of the four values
  // still 0, leads to another try on the next frame.
  while (newFx == 0 || newFy == 0 || newCx == 0 || newCy == 0) {
    AREngineDevice* device = Device();
    if (!device) {
      co_await WaitNextFrame{};
      continue;
    }
    const AREngineIntrinsics k = device->imageIntrinsics();
    ARDebugBAR::Log("ARCameraIntrinsics " + Pair(k.focalLength.x, k.focalLength.y) + " : " +
                    Pair(k.principalPoint.x, k.principalPoint.y) + ":" +
                    Pair(static_cast<float>(k.dimensions.x), static_cast<float>(k.dimensions.y)));
    if (Verbose()) ARDebugBAR::Log("image1 = " + std::to_string(k.dimensions.x) + ":" + std::to_string(k.dimensions.y));
    mImage = device->AcquirePreviewImage();
    if (mImage.available && mImage.width > 0) {
      const PreviewIntrinsics scaled = ScalePreviewIntrinsics(k, mImage.width, mImage.height);
      newFx = scaled.fx, newFy = scaled.fy, newCx = scaled.cx, newCy = scaled.cy;
      if (Verbose()) {
        ARDebugBAR::Log("mImage size = " + std::to_string(mImage.width) + ":" + std::to_string(mImage.height));
        ARDebugBAR::Log("cal camera intrinsics = " + VPASNumber(newFx) + ":" + VPASNumber(newFy) + ":" +
                        VPASNumber(newCx) + ":" + VPASNumber(newCy));
      }
      if (VPASControllerInterface* facade = Facade()) {
        facade->SetCameraImageForAlgo(const_cast<uint8_t*>(mImage.yPlane), mImage.width, mImage.height);
        facade->TrackFrame(mCurrentVIOPoseArray, true);
      }
    }
    // The loop ends only after a round that computed all four values, so the size kept here is
    // that of the image they were scaled to. It is read before the image is released.
    imageWidth = mImage.width;
    imageHeight = mImage.height;
    device->ReleasePreviewImage(mImage);
    co_await WaitNextFrame{};
  }
  VPASControllerInterface* facade = Facade();
  if (!facade) co_return;
  // The facade gets the intrinsics before positioning starts, and the pixel size they belong to
  // goes with them.
  facade->SetCameraIntrinsics(imageWidth, imageHeight, newFx, newFy, newCx, newCy);
  StartPositioning();
}

// Called on every track success, so content that is already active is left alone.
void AREngineFrontEnd::ShowContent() {
  GameObject* content = ARContent.Get();
  if (content && !content->activeSelf()) content->SetActive(true);
}

// The helper takes the current paused state and returns the new one, which is kept for the next
// press.
void AREngineFrontEnd::OnPauseResumeVPAS() {
  if (VPASControllerInterface* facade = Facade()) mVPASPaused = PauseOrResumeVPAS(*facade, mVPASPaused);
}

void AREngineFrontEnd::OnModelBtnClick() {
  if (GameObject* model = ARContentDefault.Get()) model->SetActive(!model->activeSelf());
}

void AREngineFrontEnd::OnDestroy() { ResetPositioning(); }

// ---- the map-id front-end ----

void AREngineVPASControllerForMapId::SetServers() { SetServersByMapId(*Facade()); }

// Runs at the end of IntrinsicsRoutine, so both ids in GlobalValues must be set by then.
void AREngineVPASControllerForMapId::StartPositioning() {
  Facade()->InitTalvoVPAS(GlobalValues::PoiID, GlobalValues::MapID);
}

// The camera is moved before the content is shown, so the content first appears from the located
// viewpoint. The game is told on every success, not just the first.
void AREngineVPASControllerForMapId::OnVPASTrackSuccess(const Mat4& rotationMatrix, const Vec4& translationVec4) {
  ARDebugBAR::Log("VPAS is OnTrackFound... ");
  if (Text* text = FPSText.Get()) text->text = "VPAS is OnTrackFound... ";
  if (Camera* content = ARContentCamera.Get()) MoveCamera(content->transform(), rotationMatrix, translationVec4);
  ShowContent();
  if (GameMgr* game = GameMgr::Instance()) game->MapLocateSucceed();
}

void AREngineVPASControllerForMapId::OnVPASTrackFailed() {
  if (Text* text = FPSText.Get()) text->text = "VPAS is OnTrackLost... ";
  ARDebugBAR::Log("VPAS is OnTrackLost... ");
}

void AREngineVPASControllerForMapId::BackToMain() { World::Get().LoadScene(std::string("MainScene")); }

// Copies only the scene references. Pose, intrinsics and paused state start afresh in the copy,
// and a new reference field must be added here or copies will lack it.
std::shared_ptr<Component> AREngineVPASControllerForMapId::Clone() const {
  auto copy = std::make_shared<AREngineVPASControllerForMapId>();
  copy->FirstPersonCamera = FirstPersonCamera, copy->ARContentCamera = ARContentCamera;
  copy->ARContent = ARContent, copy->ARContentDefault = ARContentDefault;
  copy->FPSText = FPSText, copy->CameraPosText = CameraPosText;
  return copy;
}

// ---- the resource-and-project variant ----

void AREngineVPASController::Awake() {
  // Blanks are trimmed only in the values given to ARConfig; the component's own fields keep their
  // text.
  AREngineFrontEnd::Awake();
  ARConfig::Instance().ResourceId = TrimBlanks(ResourceId);
  ARConfig::Instance().ProjectId = TrimBlanks(ProjectId);
}

void AREngineVPASController::Start() {
  AREngineFrontEnd::Start();
  // Hidden until the first track success, when ShowContent turns it on.
  if (GameObject* content = ARContent.Get()) content->SetActive(false);
  RefreshButtonLabel();
}

void AREngineVPASController::SetServers() { SetServersForOpenMap(*Facade(), "/ar-vps-ui/sessiondestory"); }

void AREngineVPASController::StartPositioning() { Facade()->InitTalvoVPAS(-1, -1); }

// Averages the frame rate over windows of at least 0.2 seconds. With 0.03 seconds per frame the
// window closes at the seventh frame (0.21), giving 7 / 0.21 = 33.3, shown as "mFPS: 33". Update
// calls this only while the device is tracking, so other frames are not counted.
void AREngineVPASController::EachFrame() {
  mFPSTime += World::Get().time().deltaTime();
  ++mFPSCount;
  if (mFPSTime >= 0.2f) {
    mFPS = static_cast<float>(mFPSCount) / mFPSTime;
    mFPSTime = 0;
    mFPSCount = 0;
  }
  char text[32];
  std::snprintf(text, sizeof text, "mFPS: %.0f", mFPS);
  if (Text* label = FPSText.Get()) label->text = text;
}

void AREngineVPASController::OnVPASTrackSuccess(const Mat4& rotationMatrix, const Vec4& translationVec4) {
  ARDebugBAR::Log("VPAS is OnTrackFound... ");
  if (Camera* content = ARContentCamera.Get()) MoveCamera(content->transform(), rotationMatrix, translationVec4);
  ShowContent();
  RefreshButtonLabel();
}

// Leaves FPSText alone, unlike the map-id variant, because EachFrame rewrites that label on every
// tracked frame.
void AREngineVPASController::OnVPASTrackFailed() { ARDebugBAR::Log("VPAS is OnTrackLost... "); }

void AREngineVPASController::OnModelBtnClick() {
  // The model is flipped first, since the label is worked out from its new state.
  AREngineFrontEnd::OnModelBtnClick();
  RefreshButtonLabel();
}

// The label names what the next click will do: "Hide" while the model is active, "Show" while it
// is not.
void AREngineVPASController::RefreshButtonLabel() {
  Text* label = ModelBtnText.Get();
  GameObject* model = ARContentDefault.Get();
  if (label && model) label->text = model->activeSelf() ? "Hide" : "Show";
}

// Carries over the references and both ids as typed; the frame-rate counters start afresh.
std::shared_ptr<Component> AREngineVPASController::Clone() const {
  auto copy = std::make_shared<AREngineVPASController>();
  copy->FirstPersonCamera = FirstPersonCamera, copy->ARContentCamera = ARContentCamera;
  copy->ARContent = ARContent, copy->ARContentDefault = ARContentDefault;
  copy->FPSText = FPSText, copy->CameraPosText = CameraPosText, copy->ModelBtnText = ModelBtnText;
  copy->ResourceId = ResourceId, copy->ProjectId = ProjectId;
  return copy;
}

}  // namespace pel
