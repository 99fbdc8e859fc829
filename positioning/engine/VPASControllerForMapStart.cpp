// VPASControllerForMap: the start-up chain, from the user data to the native query system.
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/World.h"
#include "engine/host/HostBridge.h"
#include "positioning/client/GlobalDataBundles.h"
#include "positioning/client/HttpTaskUtility.h"
#include "positioning/engine/ARConfig.h"
#include "positioning/engine/ARDebugBAR.h"
#include "positioning/engine/ARGlobalDefs.h"
#include "positioning/engine/NativeBindings.h"
#include "positioning/engine/VPASControllerForMap.h"
#include "positioning/engine/VPASNumbers.h"

namespace pel {
namespace {

using G = GlobalDataBundles;
namespace fs = std::filesystem;

constexpr const char* kRead = "android.permission.READ_EXTERNAL_STORAGE";
constexpr const char* kWrite = "android.permission.WRITE_EXTERNAL_STORAGE";
/// The host's video plug-in (Android).
constexpr const char* kVideoManager = "com.talvoar.vpasplugin.VideoManager";

// Accepts only a text that is an integer from end to end: "42" gives 42, while an empty text,
// "42a", " 42", "+42" and a number too large for 32 bits give nothing.
std::optional<int32_t> Integer(const std::string& text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end) return std::nullopt;
  return value;
}

// The number must reach the end of the text: "31.2" passes, while "31.2x", "31.2 " with a trailing
// blank and an empty text are refused.
std::optional<double> Decimal(const std::string& text) {
  std::istringstream in(text);
  double value = 0;
  if (!(in >> value) || !in.eof()) return std::nullopt;
  return value;
}

// Every platform other than Android, the desktop included, reports itself as an iPhone when the
// session is created.
std::string SessionPhoneType() { return ARGlobalDefs::IsAndroidPlatform() ? "Android" : "iPhone"; }

// Tells a file that cannot be opened (no value) from an empty one (an empty string). ConfigFolder
// treats both as missing, while InitQuerySystem reports only the first.
std::optional<std::string> ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Records the missing configuration in the shared state and uploads it; the caller decides whether
// start-up goes on.
void ReportNoConfig() {
  G::gVPASState.Config = TRACKINGSTATUS::NOCONFIG;
  HttpTaskUtility::Instance()->UploadErrorCode(10003, "NOCONFIG");
}

// The library gets the length in bytes, without the terminating zero.
void LogSetInLibrary(void (*call)(const char*, int32_t), const std::string& text) {
  call(text.c_str(), static_cast<int32_t>(text.size()));
}

}  // namespace

// The default pose is the identity: three rotation rows followed by a zero translation. The stored
// function captures this, so it may run only while the engine is alive; StartVPAS ensures that by
// locking a weak pointer first.
VPASControllerForMap::VPASControllerForMap()
    : mDefaultVioPose{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, mInitQuerySystem([this] { InitQuerySystem(); }) {}

// The request's CameraPose belongs to VPASBundleDataController, and sCameraIntrinsic is shared by
// all engines, so neither is freed here.
VPASControllerForMap::~VPASControllerForMap() {
  std::free(mOwnedY);
  std::free(mOwnedUV);
  std::free(mImuPtr);
}

void VPASControllerForMap::AwakeVPAS() {
  BaseVPASController::AwakeVPAS();
  G::gWithVO = false;
  G::gFirstTimeSend = true;
  mImuPtr = nullptr;
  mCameraReturnData.FrameDataY = nullptr;
  mCameraReturnData.FrameDataUV = nullptr;
}

// The ids and the mock flag must be set before the routine starts, because PermissionRoutine
// branches on the flag and OpenSession chooses the kind of session by the ids.
void VPASControllerForMap::InitTalvoVPAS(int32_t poiId, int32_t mapId) {
  BaseVPASController::InitTalvoVPAS(poiId, mapId);
  G::gMapId = mapId;
  G::gPoiId = poiId;
  G::gIsMockVideo = false;
  if (ARGlobalDefs::IsAndroidPlatform() && mVpasUserData) {
    LogSetInLibrary(set_phone_type, mVpasUserData->PhoneType());
    LogSetInLibrary(set_version, mVpasUserData->AppVersion());
    LogSetInLibrary(set_user_id, mVpasUserData->UserID());
  }
  HttpTaskUtility::Instance()->StartRoutine(PermissionRoutine("", ""));
}

// Starts from a recorded video without a pose file; the mock flag sends PermissionRoutine down its
// video branch.
void VPASControllerForMap::InitTalvoVPAS(const std::string& videoPath) {
  BaseVPASController::InitTalvoVPAS(videoPath);
  G::gIsMockVideo = true;
  if (ARGlobalDefs::IsAndroidPlatform() && mVpasUserData) {
    LogSetInLibrary(set_phone_type, mVpasUserData->PhoneType());
    LogSetInLibrary(set_version, mVpasUserData->AppVersion());
    LogSetInLibrary(set_user_id, mVpasUserData->UserID());
  }
  HttpTaskUtility::Instance()->StartRoutine(PermissionRoutine(videoPath, ""));
}

void VPASControllerForMap::InitTalvoVPAS(const std::string& videoPath, const std::string& posePath) {
  BaseVPASController::InitTalvoVPAS(videoPath, posePath);
  G::gIsMockVideo = true;
  HttpTaskUtility::Instance()->StartRoutine(PermissionRoutine(videoPath, posePath));
}

// Takes the paths by value because the routine goes on after its caller has returned; references
// could dangle at the first wait.
Routine VPASControllerForMap::PermissionRoutine(std::string videoPath, std::string posePath) {
  // Held across every wait, so the engine cannot be destroyed while the routine is suspended.
  std::shared_ptr<VPASControllerForMap> self = shared_from_this();
  if (ARGlobalDefs::IsAndroidPlatform()) {
    HostBridge& host = HostOf(World::Get());
    ARDebugBAR::Log("permission");
    // Asks again on each frame until the permission is granted, with no time limit; a user who
    // keeps refusing holds start-up here, before any session is opened.
    while (!host.HasPermission(kRead)) {
      host.RequestPermission(kRead);
      ARDebugBAR::Log("Requesting read permission");
      co_await WaitNextFrame{};
    }
    while (!host.HasPermission(kWrite)) {
      host.RequestPermission(kWrite);
      ARDebugBAR::Log("Requesting write permission");
      co_await WaitNextFrame{};
    }
    ARDebugBAR::Log("get permission");
  }
  self->StartVPAS();
  HttpTaskUtility* client = HttpTaskUtility::Instance();
  // A live run is done once StartCamera has been started; everything below concerns recorded
  // video.
  if (!G::gIsMockVideo) {
    client->StartRoutine(self->StartCamera(0));
    co_return;
  }
  self->mInitARSuccessfully = true;
  std::optional<std::vector<Mat4>> poses = G::ReadPoseInFile(posePath);
  // Without readable poses the list is emptied, so poses of an earlier run cannot leak in and
  // TrackFrame uses the pose it is given.
  G::gAllMockVioPoses = poses ? *poses : std::vector<Mat4>();
  if (ARGlobalDefs::IsDesktopBinding()) {
    MacOSPlugins::Instance()->ShowLog();
    // The outcome of opening the video has to be in this flag before StartVideo runs, since that
    // routine saves it and restores it later.
    self->mInitARSuccessfully = init_video(videoPath.c_str()) != 0;
  } else if (ARGlobalDefs::IsAndroidPlatform()) {
    HostBridge& host = HostOf(World::Get());
    // The plug-in needs the path before initVideoManager, which takes no arguments of its own.
    host.CallJava(kVideoManager, "setVideoPath", {videoPath});
    self->mInitARSuccessfully = host.CallJavaForBoolean(kVideoManager, "initVideoManager", {});
  }
  ARDebugBAR::Log("initVideoResult = " + VPASBool(self->mInitARSuccessfully));
  client->StartRoutine(self->StartVideo(videoPath));
}

// Opens the session first and goes no further if that fails: no data bundle, no callback and no
// native query system. The query system is started last, from the answer to the intrinsics
// request.
void VPASControllerForMap::StartVPAS() {
  BaseVPASController::StartVPAS();
  if (!OpenSession()) return;
  VPASBundleDataController* holder = VPASBundleDataController::Instance();
  holder->InitDataBundle(1280, 720);
  holder->SetVPASCallback(shared_from_this());
  G::gWithVO = false;
  G::gFirstTimeSend = true;
  // The answer may arrive after the engine is gone. A weak pointer lets it be dropped then,
  // without keeping the engine alive just for the request.
  std::weak_ptr<VPASControllerForMap> self = weak_from_this();
  HttpTaskUtility::Instance()->GetCameraIntrinsicsRaw([self] {
    if (auto engine = self.lock()) engine->mInitQuerySystem();
  });
}

// Picks the session kind in a fixed order: a map key, then coordinates for the Map version, then a
// map and POI id, and last a resource and project id. Once a kind is chosen, bad data for it fails
// the whole start; a key such as "12x" does not fall through to the coordinates.
bool VPASControllerForMap::OpenSession() {
  const ARConfig& config = ARConfig::Instance();
  if (config.ArMapKey) {
    const std::optional<int32_t> key = Integer(*config.ArMapKey);
    if (!key) {
      ARDebugBAR::LogError("ArMapKey is not an integer: " + *config.ArMapKey);
      return false;
    }
    CreateSession(*key, G::gLat, G::gLng);
    return true;
  }
  if (G::gVersion == Version::Map) {
    // A missing setting and a malformed one end up the same, as no value, and both stop the start
    // below.
    const std::optional<double> lat = config.Latitude ? Decimal(*config.Latitude) : std::nullopt;
    const std::optional<double> lng = config.Longitude ? Decimal(*config.Longitude) : std::nullopt;
    if (!lat || !lng) {
      ARDebugBAR::LogError("Latitude 和 Longitude不能为空！");
      return false;
    }
    // The configured coordinates replace those stored by SetGPSLocationData; the other session
    // kinds leave the stored ones in place.
    G::gLat = *lat, G::gLng = *lng;
    ARDebugBAR::Log("GlobalDataBundles.gLat = " + VPASNumber(G::gLat) + ":" + VPASNumber(G::gLng));
    CreateSession(SessionPhoneType(), G::gLat, G::gLng);
    return true;
  }
  // -1 marks an id as unset, and both must be set: map 5 with POI -1 moves on to the resource and
  // project ids.
  if (G::gMapId != -1 && G::gPoiId != -1) {
    CreateSessionWithMapId(G::gMapId, G::gPoiId, 0);
    return true;
  }
  const std::optional<int32_t> resource = config.ResourceId ? Integer(*config.ResourceId) : std::nullopt;
  const std::optional<int32_t> project = config.ProjectId ? Integer(*config.ProjectId) : std::nullopt;
  if (!resource || !project) {
    ARDebugBAR::LogError("ResourceID 和 ProjectID不能为空！");
    return false;
  }
  CreateSessionForOpenMap(*resource, *project, G::gLat, G::gLng, SessionPhoneType());
  return true;
}

// Keeps mInitARSuccessfully false until the data bundle reports that it is ready, so TrackFrame
// and FrameWanted refuse frames in the meantime. The camera index is not used.
Routine VPASControllerForMap::StartCamera(int) {
  std::shared_ptr<VPASControllerForMap> self = shared_from_this();
  self->mInitARSuccessfully = false;
  WaitUntil ready{[] { return VPASBundleDataController::Instance()->CheckInitSuccess(); }};
  co_await ready;
  self->mInitARSuccessfully = true;
  self->RegisterNativeCallbacks(false);
}

// Works like StartCamera, but the flag already holds whether the video could be opened. An empty
// path is logged and the routine still goes on.
Routine VPASControllerForMap::StartVideo(std::string videoPath) {
  std::shared_ptr<VPASControllerForMap> self = shared_from_this();
  if (videoPath.empty()) ARDebugBAR::LogError("video path can not be null!");
  // Saved before the flag is lowered for the wait. After it the old value returns, so a video that
  // failed to open stays failed even when the bundle is ready.
  const bool opened = self->mInitARSuccessfully;
  self->mInitARSuccessfully = false;
  WaitUntil ready{[] { return VPASBundleDataController::Instance()->CheckInitSuccess(); }};
  co_await ready;
  self->mInitARSuccessfully = opened;
  self->RegisterNativeCallbacks(true);
}

void VPASControllerForMap::RegisterNativeCallbacks(bool video) {
  // The cast fixes the exact signature, so the pointer has a definite type even if the function is
  // overloaded.
  const auto frame = static_cast<void (*)(const uint8_t*, int32_t, int32_t)>(&HttpTaskUtility::TrackFrameInServer);
  // Android and the desktop share the frame callback but use different location callbacks; other
  // platforms register none.
  if (ARGlobalDefs::IsAndroidPlatform()) {
    AndroidPlugins::Instance()->RegisterCallbacks(frame, &HttpTaskUtility::GetLocationInServer);
  } else if (ARGlobalDefs::IsDesktopBinding()) {
    if (video) ARDebugBAR::Log("set callback for algo lib");
    MacOSPlugins::Instance()->RegisterCallbacks(frame, &HttpTaskUtility::GetLocationInServer2);
  }
}

// Returns the folder the library reads its configuration from. On Android config.txt is copied
// into the persistent data folder at every start, replacing an earlier copy. An empty result means
// the configuration is missing and already reported, so the caller simply stops.
std::string VPASControllerForMap::ConfigFolder() {
  const Application& app = World::Get().application();
  if (!ARGlobalDefs::IsAndroidPlatform()) return app.streamingAssetsPath();
  const std::string text = ReadText(fs::path(app.streamingAssetsPath()) / "config.txt").value_or("");
  ARDebugBAR::Log("config text = " + text);
  if (text.empty()) {
    ARDebugBAR::LogError("config does not exists!");
    ReportNoConfig();
    return {};
  }
  std::error_code ec;
  // The error code keeps a failure from throwing. If no copy exists afterwards, InitQuerySystem
  // finds the file missing when it reads it back.
  fs::create_directories(app.persistentDataPath(), ec);
  std::ofstream(fs::path(app.persistentDataPath()) / "config.txt", std::ios::binary) << text;
  return app.persistentDataPath();
}

// Runs when the camera intrinsics have arrived: fits them to the screen orientation, finds the
// configuration and starts the native query system. k refers to the shared intrinsics, so the
// swaps below are seen by all later readers.
void VPASControllerForMap::InitQuerySystem() {
  auto& k = G::gCameraIntrinsics;
  ARDebugBAR::Log(" AndroidPlugins.Instance.InitTracker() camera intrinsic = " + VPASNumber(k[0]));
  int32_t width = G::gAdjustWidth, height = G::gAdjustHeight;
  if (G::gScreenOrientation == ScreenOrientation::Portrait) {
    // k[2] and k[5] are the principal point's x and y. Portrait needs the smaller one in x: (640,
    // 360) becomes (360, 640), while a pair already in that order stays. The image size is swapped
    // regardless, so gAdjustWidth and gAdjustHeight are expected in landscape order, as in 1280 x
    // 720 becoming 720 x 1280.
    if (k[2] > k[5]) std::swap(k[2], k[5]);
    std::swap(width, height);
  } else if (k[2] < k[5]) {
    std::swap(k[2], k[5]);
  }
  ARDebugBAR::Log("Map GlobalDataBundles.CameraIntrinsics = " + VPASNumber(k[0]) + ":" + VPASNumber(k[2]) +
                  ": width = " + std::to_string(width) + ":" + std::to_string(height));
  // Allocated once and then reused, so the pointer handed to the library stays valid after this
  // method returns and after the engine is destroyed.
  if (!sCameraIntrinsic) sCameraIntrinsic = static_cast<float*>(std::malloc(sizeof(float) * 9));
  std::memcpy(sCameraIntrinsic, k.data(), sizeof(float) * 9);
  const std::string folder = ConfigFolder();
  if (folder.empty()) return;
  ARDebugBAR::Log("config path = " + folder);
  if (std::optional<std::string> text = ReadText(fs::path(folder) / "config.txt")) {
    ARDebugBAR::Log("dataAsJson = " + *text);
    G::gVPASState.Config = TRACKINGSTATUS::GETCONFIG;
  } else {
    // A missing file is reported here, but initialisation is still tried; its own result decides
    // what follows.
    ReportNoConfig();
  }
  // Elsewhere no native call is made and the result stays -1, which is reported all the same.
  if (ARGlobalDefs::IsAndroidPlatform() || ARGlobalDefs::IsDesktopBinding()) {
    sInitQuerySystemResult = init_query_system(width, height, sCameraIntrinsic, nullptr, 3, 2, folder.c_str(), 1, 30);
  }
  ARDebugBAR::Log("init_query_system result = " + std::to_string(sInitQuerySystemResult));
  // Only 0 counts as success. The value is static, and TrackFrame and FrameWanted both test it
  // before they involve the library.
  if (sInitQuerySystemResult != 0) {
    G::gVPASState.InitQuerySystem = TRACKINGSTATUS::INITQUERYSYSTEMFAILED;
    HttpTaskUtility::Instance()->UploadErrorCode(10011, "INITQUERYSYSTEMFAILED");
  } else {
    G::gVPASState.InitQuerySystem = TRACKINGSTATUS::INITQUERYSYSTEMSUCCESS;
  }
}

}  // namespace pel
