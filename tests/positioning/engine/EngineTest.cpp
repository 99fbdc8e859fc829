// The positioning engine through its facade: start-up, the tracking step and its conversions,
// against the real library and the server stand-in.
#include <gmock/gmock.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/host/HostBridge.h"
#include "engine/render/Camera.h"
#include "frontends/FrontEndShared.h"
#include "positioning/client/GlobalDataBundles.h"
#include "positioning/client/HttpTaskUtility.h"
#include "positioning/engine/VPASControllerInterface.h"
#include "servers/positioning/TestLocaliser.h"
#include "tests/positioning/engine/EngineFixture.h"

namespace pel::test {
namespace {

using G = GlobalDataBundles;

// Counts the outcomes of tracking steps and keeps the pose of the latest success.
struct Track {
  int successes = 0, failures = 0;
  Mat4 rotation{1.0f};
  Vec4 translation{0.0f};
};

// The handlers refer to the given Track and do not copy it, so it has to outlive every step that
// can still call them.
VPASTrackEventHandler Recording(Track& track) {
  return VPASTrackEventHandler(
      [&track](const Mat4& r, const Vec4& t) {
        ++track.successes;
        track.rotation = r, track.translation = t;
      },
      [&track] { ++track.failures; });
}

// Copies the twelve values out of the shared request, so that they are compared by value and not
// by address.
std::vector<float> PoseOfRequest() {
  const float* pose = VPASBundleDataController::Instance()->VPSRequestData.CameraPose;
  return std::vector<float>(pose, pose + 12);
}

// A host that only answers who the device and its user are; calls into the platform do nothing.
class HostWithModel : public HostBridge {
 public:
  explicit HostWithModel(std::string model) : model_(std::move(model)) {}
  void CallNative(const std::string&, const std::string&) override {}
  void ShowToast(const std::string&) override {}
  void CallJava(const std::string&, const std::string&, const std::vector<std::string>&) override {}
  std::string DeviceModel() const override { return model_; }
  std::string InstallUserId() const override { return "install-1"; }

 private:
  std::string model_;
};

TEST_F(EngineTest, AnAndroidPortraitStartPositionsTheCameraInContentCoordinates) {
  VpsPeer& peer = StartPeer();
  UsePeer(peer);
  // Has to be written before InitTalvoVPAS, which copies it to the persistent directory. The
  // interval of 0 lets requests follow each other without a pause.
  std::ofstream(dir_ / "streaming" / "config.txt") << "request_interval_ms = 0\n";
  // The tracking frame lies 2 m east and 3 m north of the map origin, turned 30 degrees.
  peer.server().localiser().SetOffset({2, 0, 3, 30});
  ARGlobalDefs::gPlatform = ARPlatform::Android;
  auto* facade = GameObject::Create("facade")->AddComponent<VPASControllerInterface>();
  facade->SetVPAS(2, 1, 1, 1);
  Track track;
  facade->RegisterVPASTrackEventHandler(Recording(track));
  // Given for the sideways 1280 by 720 picture; the request checked further down carries them
  // turned upright.
  facade->SetCameraIntrinsics(1280, 720, 1000, 1000, 640, 360);
  facade->InitTalvoVPAS(109, 163);
  // The session and the query system become ready separately, and tracking needs both.
  ASSERT_TRUE(RunUntil([] { return G::gIfCreateSessionSuccess && VPASControllerForMap::sInitQuerySystemResult == 0; }));
  EXPECT_EQ(G::gVPASState.Config, TRACKINGSTATUS::GETCONFIG);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "persistent" / "config.txt")) << "copied out of the streaming assets";

  const Mat4 tracking = TRS(Vec3(1, 1.5f, 2), Euler(0, 40, 0), vec3::one);
  const std::vector<float> pose = TrackingPoseArray(tracking);
  std::vector<uint8_t> plane(1280 * 720, 90);
  // An answer is used by a later step than the one that asked for it. The same picture and pose go
  // in each time, so the expected result does not depend on which frame was answered.
  ASSERT_TRUE(RunUntil([&] {
    facade->SetCameraImageForAlgo(plane.data(), 1280, 720);
    facade->TrackFrame(pose, true);
    return track.successes > 0;
  }));
  const Mat4 y = glm::scale(Mat4(1.0f), Vec3(1, -1, 1));
  const Mat4 offset = glm::translate(Mat4(1.0f), Vec3(2, 0, 3)) * glm::rotate(Mat4(1.0f), glm::radians(30.0f), Vec3(0, 1, 0));
  // The flip of y is its own inverse, so y * offset * y is the offset expressed in content
  // coordinates. For the position (1, 1.5, 2), the 30 degree turn gives about (1.87, 1.5, 1.23),
  // and adding (2, 0, 3) gives about (3.87, 1.5, 4.23).
  const Mat4 truth = y * offset * y * tracking;
  EXPECT_LT(glm::length(Vec3(track.translation) - Vec3(truth[3])), 1e-3f);
  EXPECT_EQ(track.translation.w, 0) << "no initial model pose";
  // Compares where the z axis points. With w at 0 a translation has no effect, so this looks at
  // the rotation alone.
  EXPECT_LT(glm::length(Vec3(track.rotation * Vec4(0, 0, 1, 0)) - Vec3(truth * Vec4(0, 0, 1, 0))), 1e-3f);
  EXPECT_EQ(G::gVPASState.TrackState, TRACKINGSTATUS::TRACKSUCCESS);

  const auto seen = peer.server().localiser().lastFrame();
  ASSERT_TRUE(seen);
  EXPECT_EQ(std::make_pair(seen->width, seen->height), std::make_pair(720, 1280)) << "the plane turned upright";
  ASSERT_EQ(seen->intrinsics.size(), 9u);
  // Entries 2 and 5 are the picture's centre: (640, 360) on the sideways plane becomes (360, 640)
  // once it is upright.
  EXPECT_EQ(std::make_pair(seen->intrinsics[2], seen->intrinsics[5]), std::make_pair(360.0f, 640.0f));

  // Steps taken while waiting for the first answer may have failed too, so the count is compared
  // with its value here and not with zero.
  const int failuresBefore = track.failures;
  facade->SetCameraImageForAlgo(plane.data(), 1280, 720);
  facade->TrackFrame(pose, false);
  EXPECT_EQ(track.failures, failuresBefore + 1) << "without the location pose the step fails";
  EXPECT_FALSE(facade->GetVPASTrackStatus());
  // One value too few and one too many. Either way the request gets the identity pose at the
  // origin; it neither keeps the previous pose nor takes the twelve values that would fit.
  for (size_t n : {11u, 13u}) {
    facade->TrackFrame(std::vector<float>(n, 7.0f), true);
    EXPECT_EQ(PoseOfRequest(), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})) << n << " values";
  }
}

TEST_F(EngineTest, TheConversionsKeepWZeroWithoutAnInitialModelPoseAndOneWithIt) {
  VPASControllerForMap engine;
  // A camera turned 90 degrees about y, at (1, 2, 3) in the library's frame.
  const double p[12] = {0, 0, -1, 0, 1, 0, 1, 0, 0, 1, 2, 3};
  struct Case {
    std::vector<float> translation;
    Vec4 expected;
  };
  // A translation of (1, 1, 1) counts as no initial model pose: (1, 2, 3) only has its y flipped,
  // and w is 0. With (0.5, 0, 0) the camera's quarter turn about y carries the half metre from x
  // onto minus z, so z becomes 3 - 0.5 = 2.5, and w is 1.
  for (const Case& c : {Case{{1, 1, 1}, Vec4(1, -2, 3, 0)}, Case{{0.5f, 0, 0}, Vec4(1, -2, 2.5f, 1)}}) {
    engine.SetInitialModelMatrix({1, 0, 0, 0, 1, 0, 0, 0, 1}, c.translation);
    engine.ConvertPose(p);
    EXPECT_EQ(engine.CameraTranslationVec4InUnity, c.expected) << c.translation[0];
    // The minus applies to the whole vector, so w changes sign as well.
    const Vec4 model = -(engine.ModelRotateMatrixInUnity * engine.CameraTranslationVec4InUnity);
    EXPECT_EQ(engine.ModelTranslationVec4InUnity, model);
  }
  // The first three values of p are the first column of the rotation, the direction that x is
  // turned to. Read as a row they would give (0, 0, 1) here.
  EXPECT_EQ(engine.CameraRotateMatrixInUnity * Vec4(1, 0, 0, 0), Vec4(0, 0, -1, 0));
  // The translation has the right length, yet it is refused along with the short rotation: the 0.5
  // from the last case stays.
  engine.SetInitialModelMatrix({1, 0, 0}, {0, 0, 0});
  EXPECT_EQ(engine.mInitModelPoset, Vec4(0.5f, 0, 0, 1)) << "a short rotation changes nothing";
}

TEST_F(EngineTest, IntrinsicsNeedNineValues) {
  // None of these values is 5, so a single entry written from the wrong-sized vectors would show.
  G::gCameraIntrinsics = {1, 0, 2, 0, 3, 4, 0, 0, 1};
  BaseVPASController engine;
  for (size_t n : {8u, 10u}) {
    engine.SetCameraIntrinsics(std::vector<float>(n, 5.0f));
    EXPECT_EQ(G::gCameraIntrinsics, (std::array<float, 9>{1, 0, 2, 0, 3, 4, 0, 0, 1})) << n;
  }
  engine.SetCameraIntrinsics(std::vector<float>{9, 8, 7, 6, 5, 4, 3, 2, 1});
  EXPECT_EQ(G::gCameraIntrinsics, (std::array<float, 9>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
  engine.SetCameraIntrinsics(10, 11, 12, 13);
  // The four-number form takes the two focal lengths and then the centre, writing entries 0, 4, 2
  // and 5. The other five keep what the nine-value form left there: 8, 6, 3, 2 and 1.
  EXPECT_EQ(G::gCameraIntrinsics, (std::array<float, 9>{10, 8, 12, 6, 11, 13, 3, 2, 1}));
}

TEST_F(EngineTest, TheUserRecordAndTheDeviceIdentityGoByPlatform) {
  SetHost(world(), std::make_shared<HostWithModel>("HUAWEI Mate 40 Pro"));
  // The fixture has set the platform to Desktop, which is what leaves the user record unmade.
  BaseVPASController desktop;
  desktop.InitTalvoVPAS(1, 2);
  EXPECT_FALSE(desktop.mVpasUserData) << "no record on a desktop platform";

  ARGlobalDefs::gPlatform = ARPlatform::Android;
  auto* facade = GameObject::Create("facade")->AddComponent<VPASControllerInterface>();
  facade->SetVPASMode(static_cast<int32_t>(VPASMode::WithTracking));
  // WithTracking is stored as Map and gets the map engine, so code that reads the mode afterwards
  // does not see WithTracking.
  EXPECT_EQ(G::gVpasMode, VPASMode::Map);
  ASSERT_TRUE(std::dynamic_pointer_cast<VPASControllerForMap>(facade->mBaseVPASController));
  facade->InitTalvoVPAS(109, 163);
  // The first word of the model is dropped and the rest joined without spaces: "HUAWEI Mate 40
  // Pro" becomes "Mate40Pro". The user record puts the platform in front of it.
  EXPECT_EQ(G::gPhoneType, "Mate40Pro");
  EXPECT_EQ(facade->mBaseVPASController->mVpasUserData->PhoneType(), "Android_Mate40Pro");
  EXPECT_EQ(facade->mBaseVPASController->mVpasUserData->UserID(), "install-1");
  // The same facade is started again with another host, so the empty type below has replaced
  // "Mate40Pro"; the old value is not kept.
  SetHost(world(), std::make_shared<HostWithModel>("Pixel"));
  facade->InitTalvoVPAS(109, 163);
  EXPECT_EQ(G::gPhoneType, "") << "a one-word model has no type";
}

/// A host whose video plug-in answers initVideoManager with `ready`; records the plug-in calls.
class VideoHost : public HostWithModel {
 public:
  explicit VideoHost(bool ready) : HostWithModel("Pixel"), ready_(ready) {}
  // Notes each call as class.method(first argument), with nothing between the brackets when there
  // are no arguments.
  void CallJava(const std::string& className, const std::string& method, const std::vector<std::string>& args) override {
    calls.push_back(className + "." + method + "(" + (args.empty() ? "" : args[0]) + ")");
  }
  // Goes through CallJava so that both kinds of call land in one list, in the order they were
  // made.
  bool CallJavaForBoolean(const std::string& className, const std::string& method,
                          const std::vector<std::string>& args) override {
    CallJava(className, method, args);
    return ready_;
  }
  std::vector<std::string> calls;

 private:
  bool ready_;
};

TEST_F(EngineTest, OnAndroidTheVideoPlugInGetsThePathAndItsReadinessStartsTheEngine) {
  for (bool ready : {true, false}) {
    auto host = std::make_shared<VideoHost>(ready);
    SetHost(world(), host);
    ARGlobalDefs::gPlatform = ARPlatform::Android;
    auto* facade = GameObject::Create("facade")->AddComponent<VPASControllerInterface>();
    facade->SetVPAS(2, 0, 1, 0);
    facade->InitTalvoVPAS(std::string("/sdcard/walk.mp4"));
    // The path has to reach the plug-in before it is initialised, which the comparison of the
    // whole list checks along with the arguments.
    ASSERT_TRUE(RunUntil([&] { return host->calls.size() == 2; }));
    EXPECT_EQ(host->calls, (std::vector<std::string>{"com.talvoar.vpasplugin.VideoManager.setVideoPath(/sdcard/walk.mp4)",
                                                     "com.talvoar.vpasplugin.VideoManager.initVideoManager()"}));
    // Leaves time for the plug-in's reply to take effect. Without it the round with ready false
    // would pass before anything could have gone wrong.
    RunFor(100);
    EXPECT_EQ(facade->mBaseVPASController->mInitARSuccessfully, ready);
    // The facade is removed and the world run on a little, so that the second round does not share
    // the scene with the first one's engine.
    GameObject::Destroy(facade->gameObject());
    RunFor(50);
  }
}

TEST_F(EngineTest, WithoutANativeLibraryTheQuerySystemsResultIsStillRecordedAndReported) {
  VpsPeer& peer = StartPeer();
  UsePeer(peer);
  ARGlobalDefs::gPlatform = ARPlatform::Ios;
  auto* facade = GameObject::Create("facade")->AddComponent<VPASControllerInterface>();
  facade->SetVPAS(2, 1, 1, 1);
  facade->SetCameraIntrinsics(1280, 720, 1000, 1000, 640, 360);
  facade->InitTalvoVPAS(109, 163);
  // NONE is the state before there is a result, so any other value means that the query system has
  // reported.
  ASSERT_TRUE(RunUntil([] { return G::gVPASState.InitQuerySystem != TRACKINGSTATUS::NONE; }));
  EXPECT_EQ(G::gVPASState.InitQuerySystem, TRACKINGSTATUS::INITQUERYSYSTEMFAILED);
  // The fixture starts this at -1 too, so it is the state checked above that shows a result was
  // recorded.
  EXPECT_EQ(VPASControllerForMap::sInitQuerySystemResult, -1);
  // The report is posted in the background and others may go to the same address, so all of them
  // are searched on each tick until the code turns up.
  EXPECT_TRUE(RunUntil([&] {
    for (const auto& report : peer.At("/ar-client/log_collector")) {
      if (report.body.find("err_code=10011&err_msg=INITQUERYSYSTEMFAILED") != std::string::npos) return true;
    }
    return false;
  }));
}

TEST_F(EngineTest, SettersIgnoreValuesOutsideTheirEnumerations) {
  auto* facade = GameObject::Create("facade")->AddComponent<VPASControllerInterface>();
  // Gives the settings known values through one call, so that each refused value below has
  // something to leave unchanged.
  facade->SetVPAS(2, 1, 0, 1);
  facade->SetCameraMode(2);
  facade->SetBackgroundMode(-1);
  facade->SetScreenOrientation(5);
  // 3 lies just past the last tracker type; 2 is accepted further down.
  facade->SetTrackerType(3);
  EXPECT_EQ(G::gCameraMode, CameraMode::NoDeviceCamera);
  EXPECT_EQ(G::gBackgroundMode, BackgroundMode::WithBackground);
  EXPECT_EQ(G::gScreenOrientation, ScreenOrientation::Portrait);
  EXPECT_EQ(G::gTrackerType, TrackingType::ARCore) << "the start value";
  facade->SetTrackerType(2);
  EXPECT_EQ(G::gTrackerType, TrackingType::AREngine);
}

TEST_F(EngineTest, DeviceCameraFramesWithoutANewPictureAreSkipped) {
  const std::filesystem::path walk = dir_ / "walk";
  std::filesystem::create_directories(walk);
  // A binary grey picture: the header says 4 by 2 with a maximum of 255, so eight pixels of one
  // byte follow. It is the only picture in the recording.
  std::ofstream(walk / "000001.pgm", std::ios::binary) << "P5\n4 2\n255\n" << std::string(8, '\x40');
  ASSERT_TRUE(init_video(walk.c_str()));
  struct Ended : IVideoDecodeEventHandler {
    int count = 0;
    void OnVideoFinished() override { ++count; }
  };
  auto ended = std::make_shared<Ended>();
  auto engine = std::make_shared<VPASControllerForMap>();
  engine->AwakeVPAS();
  // Set by hand, since InitTalvoVPAS, which would start the engine, is not called here.
  engine->mInitARSuccessfully = true;
  engine->VideoDecodeEventHandler = ended;
  Track track;
  engine->PASTrackEventHandler = Recording(track);
  G::gIfCreateSessionSuccess = true;
  G::gCameraMode = CameraMode::WithDeviceCamera;
  ARGlobalDefs::gPlatform = ARPlatform::Android;
  struct Case {
    ARPlatform platform;
    int frameId;
    int steps;
  };
  // The first picture is new; asked again at once it is the same one (0); a desktop recording
  // read past its end is over (-2).
  for (const Case& c : {Case{ARPlatform::Android, 1, 1}, Case{ARPlatform::Android, 0, 1}, Case{ARPlatform::EditorMac, -2, 1}}) {
    ARGlobalDefs::gPlatform = c.platform;
    // Moves the recording past its only picture, so that the step below finds it finished.
    if (c.platform == ARPlatform::EditorMac) decode_video();
    engine->TrackFrame(std::vector<float>(12, 0), true);
    EXPECT_EQ(engine->GetFrameID(), c.frameId);
    // The count is never reset between the cases: it reaches 1 with the new picture, and staying
    // there shows that the other two frames never got as far as a tracking step.
    EXPECT_EQ(track.failures, c.steps) << "frame " << c.frameId;
  }
  EXPECT_EQ(ended->count, 1);
  engine->TrackFrame();
  EXPECT_EQ(track.failures, 1) << "the form without a pose only logs";
}

TEST_F(EngineTest, WithABackgroundTheCameraPlanesAreDrawnOnAQuadBehindTheScene) {
  ARGlobalDefs::gPlatform = ARPlatform::Android;
  G::gBackgroundMode = BackgroundMode::WithBackground;
  G::gScreenOrientation = ScreenOrientation::Portrait;
  // An upright size, from which the camera and the plane get theirs: 720 / 200 = 3.6 for the
  // orthographic size, and a tenth of each side, 72 by 128, for the plane's scale.
  G::gAdjustWidth = 720, G::gAdjustHeight = 1280;
  auto engine = std::make_shared<VPASControllerForMap>();
  engine->StartVPAS();  // no session settings: it stops after the background
  GameObject* arCamera = GameObject::Find("ARCamera");
  ASSERT_TRUE(arCamera);
  const Camera* camera = arCamera->GetComponent<Camera>();
  EXPECT_TRUE(camera->orthographic);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 720 / 200.0f);
  EXPECT_FLOAT_EQ(camera->aspect(), 1280.0f / 720);
  GameObject* plane = GameObject::Find("BackgroundPlane");
  ASSERT_TRUE(plane);
  EXPECT_EQ(plane->transform().parent(), &arCamera->transform());
  EXPECT_EQ(plane->transform().localPosition(), Vec3(0, 0, 72));
  EXPECT_EQ(plane->transform().localScale(), Vec3(72, 128, 1));
  ASSERT_TRUE(engine->mBackgroundPlaneMaterial);
  EXPECT_EQ(engine->mBackgroundPlaneMaterial->shader, "TalvoAR/Yuv420Background");

  G::gIfCreateSessionSuccess = true;
  G::gCameraMode = CameraMode::NoDeviceCamera;
  engine->mInitARSuccessfully = true;
  // One byte of brightness per pixel. The colour plane is half as long, with two bytes for each
  // block of 2 by 2 pixels: 921600 and 460800 bytes.
  const size_t n = 1280 * 720;
  // Allocated with malloc because the engine becomes the owner. The test neither frees the planes
  // nor reads them after SetCameraImage, which is why the textures are compared with fresh
  // vectors.
  auto* y = static_cast<uint8_t*>(std::malloc(n));
  auto* uv = static_cast<uint8_t*>(std::malloc(n / 2));
  // The planes get different values, so that mixing them up would show in the textures.
  std::memset(y, 11, n);
  std::memset(uv, 22, n / 2);
  engine->SetCameraImage(y, uv, 1280, 720);  // takes both planes over
  // The textures are checked only after this step, which is what draws the planes handed over
  // before it.
  engine->TrackFrame(std::vector<float>(12, 0), true);
  const Material& material = *engine->mBackgroundPlaneMaterial;
  EXPECT_EQ(material.GetFloat("_DrawYUV"), 1);
  ASSERT_TRUE(material.GetTexture("_MainTex") && material.GetTexture("_UVTex"));
  EXPECT_EQ(material.GetTexture("_MainTex")->pixels, std::vector<uint8_t>(n, 11));
  EXPECT_EQ(material.GetTexture("_UVTex")->pixels, std::vector<uint8_t>(n / 2, 22));
  // Hiding switches off the plane's own object, and the pointer found earlier still reaches it.
  engine->ShowBackgroundPlane(false);
  EXPECT_FALSE(plane->activeSelf());
}

}  // namespace
}  // namespace pel::test
