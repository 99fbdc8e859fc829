/*
 * Gives the application one entry point to the positioning: settings go into the shared
 * GlobalDataBundles, and operations are forwarded to a single engine held by this component.
 * SetVPASMode has to come first, since it creates that engine; server addresses, intrinsics and
 * handlers follow, then one of the InitTalvoVPAS calls, and after that a TrackFrame per frame.
 * Operations that need the engine get it through Engine, which logs an error when there is none,
 * and they then do nothing or return a fixed value. Settings kept in the shared data survive a
 * change of engine, whereas those kept in the engine do not.
 */
#include "positioning/engine/VPASControllerInterface.h"

#include <sstream>

#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/host/HostBridge.h"
#include "positioning/client/GlobalDataBundles.h"
#include "positioning/client/HttpTaskUtility.h"
#include "positioning/engine/ARDebugBAR.h"
#include "positioning/engine/ARGlobalDefs.h"
#include "positioning/engine/TalvoARVPASController.h"
#include "positioning/engine/VPASControllerForMap.h"
#include "vpasplugin/vpasplugin.h"

namespace pel {
namespace {

using G = GlobalDataBundles;

/// The device model without its first word (the maker), the rest joined without spaces.
std::string PhoneTypeOf(const std::string& model) {
  // "Maker Model 7 Pro" gives "Model7Pro"; a model of a single word gives an empty string, because
  // that word is taken for the maker.
  std::istringstream words(model);
  std::string word, joined;
  bool first = true;
  while (words >> word) {
    if (!first) joined += word;
    first = false;
  }
  return joined;
}

}  // namespace

// The argument is ignored and the map engine is always created. A further call replaces the
// engine, and with it the track, location and video handlers registered on the old one, so
// register them afterwards.
void VPASControllerInterface::SetVPASMode(int32_t) {
  G::gVpasMode = VPASMode::Map;
  mBaseVPASController = std::make_shared<VPASControllerForMap>();
}

// A value other than 0 or 1 is ignored and leaves the current mode in place; the check keeps the
// cast from producing a value outside the two modes.
void VPASControllerInterface::SetCameraMode(int32_t mode) {
  if (mode == 0 || mode == 1) G::gCameraMode = static_cast<CameraMode>(mode);
}

void VPASControllerInterface::SetBackgroundMode(int32_t mode) {
  if (mode == 0 || mode == 1) G::gBackgroundMode = static_cast<BackgroundMode>(mode);
}

// The orientation is read again at each use: it decides whether frames are rotated and, when the
// query system starts, how image size and principal point are ordered. Set it before InitTalvoVPAS
// so that both agree.
void VPASControllerInterface::SetScreenOrientation(int32_t mode) {
  if (mode == 0 || mode == 1) G::gScreenOrientation = static_cast<ScreenOrientation>(mode);
}

// Three types are accepted, 0 to 2; other numbers keep the current one.
void VPASControllerInterface::SetTrackerType(int32_t type) {
  if (type >= 0 && type <= 2) G::gTrackerType = static_cast<TrackingType>(type);
}

// Also creates a new engine through SetVPASMode, so it belongs before the intrinsics and the
// handlers.
void VPASControllerInterface::SetVPAS(int32_t vpasMode, int32_t cameraMode, int32_t backgroundMode,
                                      int32_t orientation) {
  SetVPASMode(vpasMode);
  SetCameraMode(cameraMode);
  SetBackgroundMode(backgroundMode);
  SetScreenOrientation(orientation);
}

// The parts are joined as they are, with no slash added: "host/" and "track" give "host/track",
// while "host" and "track" would give "hosttrack".
void VPASControllerInterface::SetVpasServerData(const std::string& prefix, const std::string& trackFrame,
                                                const std::string& createSession, const std::string& destroySession) {
  G::gVpasTrackFrameUrl = prefix + trackFrame;
  G::gVpasCreateSessionUrl = prefix + createSession;
  G::gVpasDestroySessionUrl = prefix + destroySession;
}

// Differs from the form above only by the extra path in second place. As all arguments are
// strings, a wrong order still compiles and shows up only as wrong addresses.
void VPASControllerInterface::SetVpasServerData(const std::string& prefix, const std::string& mapId,
                                                const std::string& trackFrame, const std::string& createSession,
                                                const std::string& destroySession) {
  SetVpasServerData(prefix, trackFrame, createSession, destroySession);
  G::gVpasGenMapIdUrl = prefix + mapId;
}

// Choosing the Map version makes OpenSession require a latitude and longitude from the
// configuration, unless a map key is set.
void VPASControllerInterface::SetVpasServerDataForMap(const std::string& prefix, const std::string& trackFrame,
                                                      const std::string& createSession,
                                                      const std::string& getLocation,
                                                      const std::string& destroySession) {
  G::gVersion = Version::Map;
  SetVpasServerData(prefix, trackFrame, createSession, destroySession);
  G::gVpasGetLocationUrl = prefix + getLocation;
}

// Choosing the Open version makes OpenSession pass over the configured coordinates and use the map
// and POI ids, or else the resource and project ids.
void VPASControllerInterface::SetVpasServerDataForOpenMap(const std::string& prefix, const std::string& mapId,
                                                          const std::string& createSession,
                                                          const std::string& getLocation,
                                                          const std::string& trackFrame,
                                                          const std::string& destroySession) {
  G::gVersion = Version::Open;
  SetVpasServerData(prefix, mapId, trackFrame, createSession, destroySession);
  G::gVpasGetLocationUrl = prefix + getLocation;
}

void VPASControllerInterface::SetVpasServerDataForOpenMap(const std::string& prefix, const std::string& createSession,
                                                          const std::string& trackFrame,
                                                          const std::string& destroySession) {
  G::gVersion = Version::Open;
  SetVpasServerData(prefix, trackFrame, createSession, destroySession);
  // The location address is derived from the folder of the frame path: "api/v1/track" gives
  // "api/v1/getlocation". Without a slash there is no folder, and "getlocation" follows the prefix
  // directly.
  const size_t folder = trackFrame.rfind('/');
  G::gVpasGetLocationUrl = prefix + (folder == std::string::npos ? "" : trackFrame.substr(0, folder + 1)) + "getlocation";
}

void VPASControllerInterface::SetVpasLogCollectorUrl(const std::string& url) { G::gVpasUploadErrorCodeUrl = url; }

// These coordinates reach the session opened by map key or by resource and project; in the Map
// version OpenSession overwrites them from the configuration.
void VPASControllerInterface::SetGPSLocationData(double lat, double lng) {
  G::gLat = lat;
  G::gLng = lng;
}

void VPASControllerInterface::SetRequestVPASInterval(int32_t time) { G::gRequestVPASTimeInterval = time; }

// Returns a plain pointer that this component still owns; it is valid until SetVPASMode replaces
// the engine, so do not store it. The result may be null, which callers must test; the operation's
// name goes into the message to show which call came too early.
BaseVPASController* VPASControllerInterface::Engine(const char* operation) const {
  if (!mBaseVPASController) Debug::LogError(std::string(operation) + ": no positioning engine; call SetVPASMode first");
  return mBaseVPASController.get();
}

// The flag is shared data and is set even without an engine, but the parameters themselves need
// one to receive them.
void VPASControllerInterface::SetCameraIntrinsics(const std::vector<float>& params) {
  G::gUseCustomCameraIntrinsics = true;
  if (BaseVPASController* engine = Engine("SetCameraIntrinsics")) engine->SetCameraIntrinsics(params);
}

void VPASControllerInterface::SetCameraIntrinsics(int32_t width, int32_t height, const std::vector<float>& params) {
  // Stored before the parameters are passed on, so size and intrinsics belong together by the time
  // the engine sees them. Give the size in landscape order; InitQuerySystem swaps it for portrait.
  G::gAdjustHeight = height;
  G::gAdjustWidth = width;
  SetCameraIntrinsics(params);
}

void VPASControllerInterface::SetCameraIntrinsics(float fx, float fy, float cx, float cy) {
  G::gUseCustomCameraIntrinsics = true;
  if (BaseVPASController* engine = Engine("SetCameraIntrinsics")) engine->SetCameraIntrinsics(fx, fy, cx, cy);
}

void VPASControllerInterface::SetCameraIntrinsics(int32_t width, int32_t height, float fx, float fy, float cx,
                                                  float cy) {
  G::gAdjustHeight = height;
  G::gAdjustWidth = width;
  SetCameraIntrinsics(fx, fy, cx, cy);
}

void VPASControllerInterface::SetInitialModelMatrix(const std::vector<float>& rotation,
                                                    const std::vector<float>& translation) {
  if (BaseVPASController* engine = Engine("SetInitialModelMatrix")) engine->SetInitialModelMatrix(rotation, translation);
}

// Fills in the phone type and user id for the current platform. On the desktop, withIds leaves
// both as they are, so a start by POI and map id keeps values set beforehand, while a start from
// video gets "mac" or "windows" and the host's id.
void VPASControllerInterface::SetDeviceIdentity(bool withIds) {
  HostBridge& host = HostOf(World::Get());
  if (ARGlobalDefs::IsAndroidPlatform()) {
    G::gPhoneType = PhoneTypeOf(host.DeviceModel());
    G::gUserId = host.InstallUserId();
  } else if (ARGlobalDefs::IsIosPlatform()) {
    G::gPhoneType = G::GetDeviceTypeName();
    G::gUserId = host.InstallUserId();
  } else if (ARGlobalDefs::IsDesktopBinding() && !withIds) {
    G::gPhoneType = ARGlobalDefs::IsEditorMacPlatform() ? "mac" : "windows";
    G::gUserId = host.InstallUserId();
  }
  ARDebugBAR::Log(" GlobalDataBundles.PhoneType = " + G::gPhoneType);
}

// The identity is set first in each of the three forms, so it is in place before the engine's
// start-up begins.
void VPASControllerInterface::InitTalvoVPAS(int32_t poiId, int32_t mapId) {
  SetDeviceIdentity(true);
  if (BaseVPASController* engine = Engine("InitTalvoVPAS")) engine->InitTalvoVPAS(poiId, mapId);
}

void VPASControllerInterface::InitTalvoVPAS(const std::string& videoPath) {
  SetDeviceIdentity(false);
  if (BaseVPASController* engine = Engine("InitTalvoVPAS")) engine->InitTalvoVPAS(videoPath);
}

void VPASControllerInterface::InitTalvoVPAS(const std::string& videoPath, const std::string& posePath) {
  SetDeviceIdentity(false);
  if (BaseVPASController* engine = Engine("InitTalvoVPAS")) engine->InitTalvoVPAS(videoPath, posePath);
}

void VPASControllerInterface::SetCameraImage(const std::vector<uint8_t>& bytes) {
  if (BaseVPASController* engine = Engine("SetCameraImage")) engine->SetCameraImage(bytes);
}

// The map engine copies both planes and then frees them, so pass malloc blocks and do not touch
// them after this call.
void VPASControllerInterface::SetCameraImage(uint8_t* yPlane, uint8_t* uvPlane, int32_t width, int32_t height) {
  if (BaseVPASController* engine = Engine("SetCameraImage")) engine->SetCameraImage(yPlane, uvPlane, width, height);
}

void VPASControllerInterface::SetCameraImageForPreview(const std::vector<uint8_t>& bytes, int32_t width,
                                                       int32_t height) {
  if (BaseVPASController* engine = Engine("SetCameraImageForPreview")) engine->SetCameraImageForPreview(bytes, width, height);
}

void VPASControllerInterface::SetCameraImageForAlgo(const std::vector<uint8_t>& bytes, int32_t width, int32_t height) {
  if (BaseVPASController* engine = Engine("SetCameraImageForAlgo")) engine->SetCameraImageForAlgo(bytes, width, height);
}

// Unlike the two-plane form above, the map engine keeps this pointer without copying or freeing
// the plane; it must outlive the next TrackFrame.
void VPASControllerInterface::SetCameraImageForAlgo(uint8_t* grayImage, int32_t width, int32_t height) {
  if (BaseVPASController* engine = Engine("SetCameraImageForAlgo")) engine->SetCameraImageForAlgo(grayImage, width, height);
}

// The map engine answers this form with an error only; tracking goes through the form that takes a
// pose.
void VPASControllerInterface::TrackFrame() {
  if (BaseVPASController* engine = Engine("TrackFrame")) engine->TrackFrame();
}

// vioPose needs 12 floats, nine for the rotation and three for the translation. With useLocPose
// false the map engine still sends the frame but reports the step as failed.
void VPASControllerInterface::TrackFrame(const std::vector<float>& vioPose, bool useLocPose) {
  if (BaseVPASController* engine = Engine("TrackFrame")) engine->TrackFrame(vioPose, useLocPose);
}

// Without an engine the answer is false, so the caller can skip preparing an image nobody would
// take.
bool VPASControllerInterface::FrameWanted() {
  BaseVPASController* engine = Engine("FrameWanted");
  return engine && engine->FrameWanted();
}

int32_t VPASControllerInterface::GetFrameID() {
  BaseVPASController* engine = Engine("GetFrameID");
  return engine ? engine->GetFrameID() : 0;
}

// 2 tells the caller that there is no engine, apart from the 0 the map engine returns where no
// native call is made. Pausing and resuming follow the same rule.
int32_t VPASControllerInterface::StopRequestVPASServer() {
  BaseVPASController* engine = Engine("StopRequestVPASServer");
  return engine ? engine->StopRequestVPASServer() : 2;
}

int32_t VPASControllerInterface::PauseRequestVPASServer() {
  BaseVPASController* engine = Engine("PauseRequestVPASServer");
  return engine ? engine->PauseRequestVPASServer() : 2;
}

int32_t VPASControllerInterface::ResumeRequestVPASServer() {
  BaseVPASController* engine = Engine("ResumeRequestVPASServer");
  return engine ? engine->ResumeRequestVPASServer() : 2;
}

// "000" stands for no engine.
std::string VPASControllerInterface::GetVersion() {
  BaseVPASController* engine = Engine("GetVersion");
  return engine ? engine->GetVersion() : "000";
}

// Replaces an earlier handler. The map engine calls it at the end of each tracking step that got
// past its early checks, with either the success or the failure function.
void VPASControllerInterface::RegisterVPASTrackEventHandler(VPASTrackEventHandler handler) {
  if (BaseVPASController* engine = Engine("RegisterVPASTrackEventHandler")) engine->PASTrackEventHandler = std::move(handler);
}

void VPASControllerInterface::UnRegisterVPASTrackEventHandler() {
  if (BaseVPASController* engine = Engine("UnRegisterVPASTrackEventHandler")) engine->PASTrackEventHandler.reset();
}

void VPASControllerInterface::RegisterVPASLocEventHandler(VPASLocEventHandler handler) {
  // The handler is needed in two places, so the engine gets a copy here and the original is moved
  // into HttpTaskUtility below; moving first would leave the engine with an emptied handler.
  // Without an engine, HttpTaskUtility still receives it.
  if (BaseVPASController* engine = Engine("RegisterVPASLocEventHandler")) engine->PASLocEventHandler = handler;
  HttpTaskUtility::Instance()->VPASLocEventHandler = std::move(handler);
}

// Clears both places that registering fills; leaving one would keep the handler reachable through
// it.
void VPASControllerInterface::UnRegisterVPASLocEventHandler() {
  if (BaseVPASController* engine = Engine("UnRegisterVPASLocEventHandler")) engine->PASLocEventHandler.reset();
  HttpTaskUtility::Instance()->VPASLocEventHandler.reset();
}

// The engine shares ownership of the handler, so it stays alive until it is unregistered,
// replaced, or the engine goes.
void VPASControllerInterface::RegisterVideoDecodeEventHandler(std::shared_ptr<IVideoDecodeEventHandler> handler) {
  if (BaseVPASController* engine = Engine("RegisterVideoDecodeEventHandler")) engine->VideoDecodeEventHandler = std::move(handler);
}

void VPASControllerInterface::UnRegisterVideoDecodeEventHandler() {
  if (BaseVPASController* engine = Engine("UnRegisterVideoDecodeEventHandler")) engine->VideoDecodeEventHandler.reset();
}

void VPASControllerInterface::EnableBackgroundView() {
  if (BaseVPASController* engine = Engine("EnableBackgroundView")) engine->ShowBackgroundPlane(true);
}

void VPASControllerInterface::DisableBackgroundView() {
  if (BaseVPASController* engine = Engine("DisableBackgroundView")) engine->ShowBackgroundPlane(false);
}

// Returns a copy of the shared state, so it needs no engine and does not change as tracking goes
// on.
VPASState VPASControllerInterface::GetVPASState() const { return G::gVPASState; }

// Called on the class and not on the held engine, so it works before SetVPASMode too.
void VPASControllerInterface::ResetVPAS() {
  ARDebugBAR::Log("Rest VPAS result = " + std::to_string(BaseVPASController::ResetVPAS()));
}

// The engine object is kept afterwards; only SetVPASMode exchanges it for a fresh one.
void VPASControllerInterface::DestroyVPAS() {
  ARDebugBAR::Log("Destroy VPAS");
  if (BaseVPASController* engine = Engine("DestroyVPAS")) engine->DestroyVPAS();
}

void VPASControllerInterface::ReleaseUnitySDK() {
  ARDebugBAR::Log("ReleaseUnitySDK");
  // Tests the pointer directly and not through Engine, so releasing when no engine was ever
  // created is no error and logs nothing.
  if (mBaseVPASController) mBaseVPASController->ReleaseUnitySDK();
}

// Hands the chosen session id to the library, in map mode on the desktop only. With three ids the
// valid indices are 0 to 2; others are ignored.
void VPASControllerInterface::SetChoosedMapId(int32_t index) {
  if (G::gVpasMode != VPASMode::Map || !ARGlobalDefs::IsDesktopBinding()) return;
  if (index < 0 || static_cast<size_t>(index) >= G::gAllLocMapSessionIds.size()) return;
  const std::string& session = G::gAllLocMapSessionIds[static_cast<size_t>(index)];
  set_location_data(session.c_str(), static_cast<int32_t>(session.size()));
}

// Without an engine this and the next three getters return a neutral pose, identity rotation or
// zero translation, and log nothing. Ask GetVPASTrackStatus whether a pose comes from a successful
// step.
Mat4 VPASControllerInterface::GetCameraRotateMatrixInUnity() const {
  return mBaseVPASController ? mBaseVPASController->CameraRotateMatrixInUnity : Mat4(1.0f);
}

Vec4 VPASControllerInterface::GetCameraTranslationVec4InUnity() const {
  return mBaseVPASController ? mBaseVPASController->CameraTranslationVec4InUnity : Vec4(0.0f);
}

// The model pair is the inverse of the camera pair: use one or the other, since applying both
// would cancel out.
Mat4 VPASControllerInterface::GetModelRotateMatrixInUnity() const {
  return mBaseVPASController ? mBaseVPASController->ModelRotateMatrixInUnity : Mat4(1.0f);
}

Vec4 VPASControllerInterface::GetModelTranslationVec4InUnity() const {
  return mBaseVPASController ? mBaseVPASController->ModelTranslationVec4InUnity : Vec4(0.0f);
}

bool VPASControllerInterface::GetVPASTrackStatus() const {
  return mBaseVPASController && mBaseVPASController->VPASTrackStatus;
}

// The platform is global and start-up branches on it for permissions, callbacks and the
// configuration folder, so this has to run before InitTalvoVPAS.
void TalvoARVPASController::Awake() { ARGlobalDefs::gPlatform = ARPlatform::Android; }

}  // namespace pel
