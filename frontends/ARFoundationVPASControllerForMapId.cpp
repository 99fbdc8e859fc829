/*
 * Runs a camera session against the positioning facade in two stages. Start registers the fix
 * callbacks, sets the server addresses and launches a routine that waits for a device, its
 * configurations, a tracking session and the intrinsics, then starts positioning and sets
 * mTrackingStarted. From then on OnBeforeRender feeds poses and, when wanted, gray images, and
 * fixes come back through the registered callbacks to move the content camera. The base class
 * holds this flow; the two subclasses supply servers, ids, labels and their reactions to a fix.
 */
#include "frontends/ARFoundationVPASControllerForMapId.h"

#include <cstdlib>

#include "core/GameMgr.h"
#include "core/GlobalValues.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/text/Blank.h"
#include "frontends/FrontEndShared.h"
#include "positioning/engine/ARConfig.h"
#include "positioning/engine/ARDebugBAR.h"
#include "positioning/engine/VPASControllerInterface.h"

namespace pel {
namespace {

/// Null once the application quits.
VPASControllerInterface* Facade() { return VPASControllerInterface::Instance(); }

const char* ResolutionName(ScreenResolution r) {
  switch (r) {
    case ScreenResolution::High: return "High";
    case ScreenResolution::Low: return "Low";
    default: return "Default";
  }
}

std::string Vector(Vec3 v) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return text;
}

std::string Vector(Vec2 v) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.1f, %.1f)", v.x, v.y);
  return text;
}

}  // namespace

// Compares just the first and last entries, so the list must be ordered by size, in either
// direction. With five entries, largest first, smallest is 4: High gives 4 - 4 = 0, Low gives 4
// and Default gives 2. With four entries Default gives 3 / 2 = 1, the second largest or second
// smallest depending on the order. An empty or single-entry list yields 0 for both fields.
ConfigurationChoice ChooseConfiguration(const std::vector<ARCameraConfiguration>& c, ScreenResolution resolution) {
  const int n = static_cast<int>(c.size());
  if (n < 2) return {};
  const bool largestFirst = c[0].width >= c[n - 1].width && c[0].height >= c[n - 1].height;
  const int smallest = largestFirst ? n - 1 : 0;
  switch (resolution) {
    case ScreenResolution::High: return {n - 1 - smallest, smallest};
    case ScreenResolution::Low: return {smallest, smallest};
    default: return {(n - 1) / 2, smallest};
  }
}

ARFoundationFrontEnd::ARFoundationFrontEnd() : mInvertZM(glm::scale(Mat4(1.0f), Vec3(1, 1, -1))) {}

// The plane comes from malloc in OnBeforeRender, so it has to go back through free, which accepts
// null when no image was ever converted.
ARFoundationFrontEnd::~ARFoundationFrontEnd() { std::free(yPlane); }

void ARFoundationFrontEnd::Awake() {
  VPASControllerInterface* facade = Facade();
  facade->SetVPASMode(VPASMode::Map);
  facade->SetCameraMode(static_cast<int32_t>(CameraMode::NoDeviceCamera));
  facade->SetBackgroundMode(static_cast<int32_t>(BackgroundMode::WithoutBackground));
  facade->SetScreenOrientation(static_cast<int32_t>(ScreenOrientation::Portrait));
  // The result is ignored because the device may not exist yet; OnEnable and the intrinsics
  // routine try again.
  BindDevice();
}

// Can be called every frame: once the device is bound with a listener it returns at once. While
// the component is disabled it stores the device and returns true without listening, so a later
// call has to add the listener.
bool ARFoundationFrontEnd::BindDevice() {
  ARFrameworkDevice* device = ARDevices::Of(World::Get()).framework;
  if (!device) return false;
  if (device == mCameraManager && listener_) return true;
  // Has to run before mCameraManager is overwritten, because the listener id belongs to the
  // previous device.
  UnbindDevice();
  mCameraManager = device;
  if (!enabled()) return true;
  // The session may already be tracking when the listener is added, so the current state is read
  // first.
  IsTracking = device->sessionState() == ARFrameworkDevice::kSessionTracking;
  listener_ = device->AddSessionStateListener([this](int state) { IsTracking = state == ARFrameworkDevice::kSessionTracking; });
  return true;
}

void ARFoundationFrontEnd::UnbindDevice() {
  if (mCameraManager && listener_) mCameraManager->RemoveSessionStateListener(listener_);
  listener_ = 0;
}

void ARFoundationFrontEnd::OnEnable() {
  BindDevice();
  hook_ = World::Get().AddBeforeRenderHook(this, [this] { OnBeforeRender(); });
}

// The listener and the hook both capture this, so neither may stay registered while the component
// is disabled.
void ARFoundationFrontEnd::OnDisable() {
  UnbindDevice();
  World::Get().RemoveBeforeRenderHook(hook_);
  hook_ = 0;
}

void ARFoundationFrontEnd::Start() {
  ARDebugBAR::gIsLog = true;
  if (Camera* camera = ARFoundationCamera.Get()) {
    camera->farClipPlane = 200;
    if (Camera* content = ARContentCamera.Get()) content->SetProjectionMatrix(camera->projectionMatrix());
  }
  // The content stays hidden until the first fix calls ShowContent; before that the content camera
  // has no located pose to view it from.
  if (GameObject* content = ARContent.Get()) content->SetActive(false);
  Facade()->RegisterVPASTrackEventHandler(VPASTrackEventHandler(
      [this](const Mat4& r, const Vec4& t) { OnVPASTrackSuccess(r, t); }, [this] { OnVPASTrackFailed(); }));
  // Precedes the routine so that the addresses are set by the time StartPositioning runs.
  SetServers();
  StartRoutine(IntrinsicsRoutine());
}

// Spreads the start-up over as many frames as it needs. No wait has a time limit: without a
// device, configurations, a tracking session or intrinsics the routine stays suspended and
// positioning does not start.
Routine ARFoundationFrontEnd::IntrinsicsRoutine() {
  ARDebugBAR::Log("start coroutine");
  while (!BindDevice() || mCameraManager->configurations().empty()) co_await WaitNextFrame{};
  const std::vector<ARCameraConfiguration> configurations = mCameraManager->configurations();
  const int n = static_cast<int>(configurations.size());
  ARDebugBAR::Log("confiturations.length: " + std::to_string(n));
  for (int i = 0; i < n; ++i) {
    ARDebugBAR::Log("configurations[" + std::to_string(i) + "]: " + std::to_string(configurations[i].width) + ":" +
                    std::to_string(configurations[i].height));
  }
  const ConfigurationChoice choice = ChooseConfiguration(configurations, ARResolution);
  ARDebugBAR::Log("min resolution index: " + std::to_string(choice.smallest));
  ARDebugBAR::Log(std::string("ARResolution: ") + ResolutionName(ARResolution));
  ARDebugBAR::Log("config index: " + std::to_string(choice.index));
  // Selected before the intrinsics are read, since focal length and principal point are measured
  // in pixels of the chosen resolution.
  mCameraManager->SetCurrentConfiguration(choice.index);
  // IsTracking is changed by the session listener, not by this loop, so the loop ends only if
  // BindDevice has seen or is told of a tracking session.
  while (!IsTracking) {
    ARDebugBAR::Log("ARSession.state: " + ARFrameworkDevice::SessionStateName(mCameraManager->sessionState()));
    co_await WaitNextFrame{};
  }
  ARCameraIntrinsics k;
  while (!mCameraManager->TryGetIntrinsics(k)) co_await WaitNextFrame{};
  ARDebugBAR::Log("final get intrinsics = (" + std::to_string(k.resolution.x) + ", " + std::to_string(k.resolution.y) +
                  "):" + Vector(k.focalLength) + ":" + Vector(k.principalPoint));
  mResolutionX = k.resolution.x, mResolutionY = k.resolution.y;
  mFocalLengthX = k.focalLength.x, mFocalLengthY = k.focalLength.y;
  mPrincipalPointX = k.principalPoint.x, mPrincipalPointY = k.principalPoint.y;
  VPASControllerInterface* facade = Facade();
  // Many frames may have passed since Start, and the facade is null once the application quits.
  if (!facade) co_return;
  facade->SetCameraIntrinsics(mResolutionX, mResolutionY, mFocalLengthX, mFocalLengthY, mPrincipalPointX,
                              mPrincipalPointY);
  StartPositioning();
  World::Get().application().SetTargetFrameRate(60);
  // Set last: it opens the gate in OnBeforeRender, so no frame reaches the facade before the
  // intrinsics are set and positioning has begun.
  mTrackingStarted = true;
}

void ARFoundationFrontEnd::Update() {
  if (Camera* camera = ARFoundationCamera.Get()) {
    // Copied each frame so that the content keeps lining up with the camera picture if the device
    // camera's projection changes.
    if (Camera* content = ARContentCamera.Get()) content->SetProjectionMatrix(camera->projectionMatrix());
  }
  EachFrame();
}

// Sends the pose on each frame once tracking has started, but does the costly image work only when
// the facade wants a frame. If the image cannot be acquired or converted, the frame is dropped
// whole, pose included, so a new pose is never paired with an older picture on a wanted frame.
void ARFoundationFrontEnd::OnBeforeRender() {
  Camera* camera = ARFoundationCamera.Get();
  if (!camera || !mTrackingStarted || !mCameraManager) return;
  const Transform& t = camera->transform();
  const Mat4 pose = TRS(t.position(), t.rotation(), t.localScale());
  Mat4 flipped;
  mWorld2CameraArray = TrackingPoseArray(pose, &flipped);
  KeepPose(pose, flipped);
  // Most frames are not sent (the library paces its requests): those keep the last image and
  // hand over only the pose, so nothing is acquired, copied or turned for them.
  VPASControllerInterface* facade = Facade();
  if (!facade) return;
  if (!facade->FrameWanted()) {
    facade->TrackFrame(mWorld2CameraArray, true);
    return;
  }
  ARCpuImage image;
  if (!mCameraManager->TryAcquireLatestCpuImage(image) || !image.valid) {
    ARDebugBAR::Log("CameraManager.TryAcquireLatestCpuImage failed!!!");
    return;
  }
  const size_t size = static_cast<size_t>(image.width) * image.height;
  // One byte per pixel, so 1280 x 720 needs 921600 bytes. The buffer is reused until the size
  // changes. After a failed allocation the recorded size is 0 and the plane null, so the next
  // wanted frame tries again.
  if (!yPlane || size != yPlaneSize_) {
    std::free(yPlane);
    yPlane = static_cast<uint8_t*>(std::malloc(size));
    yPlaneSize_ = yPlane ? size : 0;
  }
  const bool converted = yPlane && mCameraManager->ConvertToGray(image, yPlane, yPlaneSize_);
  // Released before the result is checked, so that the failure path gives the image back too.
  mCameraManager->Release(image);
  if (!converted) {
    ARDebugBAR::LogError("the camera image could not be converted to one channel");
    return;
  }
  facade->SetCameraImageForAlgo(yPlane, image.width, image.height);
  facade->TrackFrame(mWorld2CameraArray, true);
}

// Averages over windows of at least 0.2 s and keeps the last value in between. At 30 ms a frame
// the seventh frame brings the sum to 0.21 s, giving 7 / 0.21, about 33.
void ARFoundationFrontEnd::CountFrame() {
  mFPSTime += World::Get().time().deltaTime();
  ++mFPSCount;
  if (mFPSTime >= 0.2f) {
    mFPS = static_cast<float>(mFPSCount) / mFPSTime;
    mFPSTime = 0;
    mFPSCount = 0;
  }
}

void ARFoundationFrontEnd::ShowContent() {
  GameObject* content = ARContent.Get();
  if (content && !content->activeSelf()) content->SetActive(true);
}

void ARFoundationFrontEnd::OnPauseResumeVPAS() {
  // Without a facade the paused flag keeps its value, so it changes only when a request was made.
  if (VPASControllerInterface* facade = Facade()) mVPASPaused = PauseOrResumeVPAS(*facade, mVPASPaused);
}

void ARFoundationFrontEnd::OnModelBtnClick() {
  if (GameObject* model = ARContentDefault.Get()) model->SetActive(!model->activeSelf());
}

void ARFoundationFrontEnd::OnDestroy() { ResetPositioning(); }

// ---- the map-id front-end ----

void ARFoundationVPASControllerForMapId::SetServers() { SetServersByMapId(*Facade()); }

void ARFoundationVPASControllerForMapId::StartPositioning() {
  Facade()->InitTalvoVPAS(GlobalValues::PoiID, GlobalValues::MapID);
}

void ARFoundationVPASControllerForMapId::EachFrame() {
  Text* label = CameraPosText.Get();
  Camera* content = ARContentCamera.Get();
  if (label && content) label->text = "Camera position: " + Vector(content->transform().position());
}

void ARFoundationVPASControllerForMapId::KeepPose(const Mat4& pose, const Mat4& flipped) {
  matrix = pose;
  matrixInGL = flipped;
}

// The camera is moved before the content is shown, so the content first appears from the located
// pose. The game manager is told last and may be absent.
void ARFoundationVPASControllerForMapId::OnVPASTrackSuccess(const Mat4& rotationMatrix, const Vec4& translationVec4) {
  ARDebugBAR::Log("VPAS is OnTrackFound... ");
  if (Text* text = FPSText.Get()) text->text = "VPAS is OnTrackFound... ";
  if (Camera* content = ARContentCamera.Get()) MoveCamera(content->transform(), rotationMatrix, translationVec4);
  ShowContent();
  if (GameMgr* game = GameMgr::Instance()) game->MapLocateSucceed();
}

// Leaves the camera and the content as the last fix set them; only the text and the log change.
void ARFoundationVPASControllerForMapId::OnVPASTrackFailed() {
  if (Text* text = FPSText.Get()) text->text = "VPAS is OnTrackLost... ";
  ARDebugBAR::Log("VPAS is OnTrackLost... ");
}

void ARFoundationVPASControllerForMapId::BackToMain() { World::Get().LoadScene(0); }

// Copies just the references and the setting made in the scene. The device, listener, hook and
// image buffer must not be copied: the buffer is an owned raw pointer, and two owners would free
// it twice.
std::shared_ptr<Component> ARFoundationVPASControllerForMapId::Clone() const {
  auto copy = std::make_shared<ARFoundationVPASControllerForMapId>();
  copy->ARFoundationCamera = ARFoundationCamera, copy->ARContentCamera = ARContentCamera;
  copy->ARResolution = ARResolution, copy->ARContent = ARContent, copy->ARContentDefault = ARContentDefault;
  copy->FPSText = FPSText, copy->CameraPosText = CameraPosText;
  return copy;
}

// ---- the resource-and-project variant ----

void ARFoundationVPASController::Awake() {
  ARFoundationFrontEnd::Awake();
  // Stored during Awake so that the ids are in the shared configuration before Start launches the
  // routine that begins positioning.
  ARConfig::Instance().ResourceId = TrimBlanks(ResourceId);
  ARConfig::Instance().ProjectId = TrimBlanks(ProjectId);
}

void ARFoundationVPASController::Start() {
  ARFoundationFrontEnd::Start();
  RefreshButtonLabel();
}

void ARFoundationVPASController::SetServers() { SetServersForOpenMap(*Facade(), "/ar-vps-ui/destroylocatesession"); }

// Passes -1 for both ids rather than the values in GlobalValues; this variant's resource and
// project were put in ARConfig by Awake.
void ARFoundationVPASController::StartPositioning() { Facade()->InitTalvoVPAS(-1, -1); }

void ARFoundationVPASController::EachFrame() {
  CountFrame();
  char text[32];
  std::snprintf(text, sizeof text, "mFPS: %.0f", mFPS);
  if (Text* label = FPSText.Get()) label->text = text;
}

void ARFoundationVPASController::OnVPASTrackSuccess(const Mat4& rotationMatrix, const Vec4& translationVec4) {
  ARDebugBAR::Log("VPAS is OnTrackFound... ");
  if (Camera* content = ARContentCamera.Get()) MoveCamera(content->transform(), rotationMatrix, translationVec4);
  ShowContent();
  RefreshButtonLabel();
}

void ARFoundationVPASController::OnVPASTrackFailed() { ARDebugBAR::Log("VPAS is OnTrackLost... "); }

void ARFoundationVPASController::OnModelBtnClick() {
  ARFoundationFrontEnd::OnModelBtnClick();
  RefreshButtonLabel();
}

void ARFoundationVPASController::RefreshButtonLabel() {
  Text* label = ModelBtnText.Get();
  GameObject* model = ARContentDefault.Get();
  // The label names what the next press will do, so a visible model reads "Hide". It has to be
  // refreshed after each toggle.
  if (label && model) label->text = model->activeSelf() ? "Hide" : "Show";
}

std::shared_ptr<Component> ARFoundationVPASController::Clone() const {
  auto copy = std::make_shared<ARFoundationVPASController>();
  copy->ARFoundationCamera = ARFoundationCamera, copy->ARContentCamera = ARContentCamera;
  copy->ARResolution = ARResolution, copy->ARContent = ARContent, copy->ARContentDefault = ARContentDefault;
  copy->FPSText = FPSText, copy->ModelBtnText = ModelBtnText;
  copy->ResourceId = ResourceId, copy->ProjectId = ProjectId;
  return copy;
}

}  // namespace pel
