// The AR front-ends: their tables, and both driving the positioning engine on a simulated phone
// against the server stand-in until the content camera stands at the phone's true pose.
#include <gmock/gmock.h>

#include <fstream>

#include "core/GlobalValues.h"
#include "core/PelorinSettings.h"
#include "engine/ar/ARPoseDriver.h"
#include "engine/ar/SimulatedARDevice.h"
#include "frontends/AREngineVPASControllerForMapId.h"
#include "frontends/ARFoundationVPASControllerForMapId.h"
#include "frontends/FrontEndShared.h"
#include "positioning/client/GlobalDataBundles.h"
#include "positioning/engine/TalvoARVPASController.h"
#include "servers/positioning/TestLocaliser.h"
#include "tests/positioning/engine/EngineFixture.h"

namespace pel::test {
namespace {

using G = GlobalDataBundles;

// The same sizes are listed from large to small and from small to large, so High and Low must find
// the right end by comparing sizes and not by a fixed index.
TEST(ChooseConfigurationTest, PicksByResolutionFromEitherEnd) {
  const std::vector<ARCameraConfiguration> down{{1920, 1080}, {1280, 720}, {960, 540}, {640, 480}};
  const std::vector<ARCameraConfiguration> up(down.rbegin(), down.rend());
  const std::vector<ARCameraConfiguration> two{{1920, 1080}, {640, 480}};
  struct Case {
    const std::vector<ARCameraConfiguration>* list;
    ScreenResolution resolution;
    int index;
  };
  // Default expects index 1 in both lists of four, which is 1280 x 720 in the falling one and 960
  // x 540 in the rising one. With two entries it expects index 0.
  for (const Case& c : {Case{&down, ScreenResolution::Default, 1}, Case{&down, ScreenResolution::High, 0},
                        Case{&down, ScreenResolution::Low, 3}, Case{&up, ScreenResolution::Default, 1},
                        Case{&up, ScreenResolution::High, 3}, Case{&up, ScreenResolution::Low, 0},
                        Case{&two, ScreenResolution::Default, 0}}) {
    EXPECT_EQ(ChooseConfiguration(*c.list, c.resolution).index, c.index)
        << (*c.list)[0].width << " first, resolution " << static_cast<int>(c.resolution);
  }
  // With a single entry there is nothing to choose between, and the index must still be valid.
  EXPECT_EQ(ChooseConfiguration({{640, 480}}, ScreenResolution::High).index, 0);
}

// One factor scales all the values, longer side over longer side: 640 / 1920 = 1/3. So cy is 540 /
// 3 = 180; scaling by the heights, 480 / 1080, would give 240 instead. In portrait the factor is
// the same and only the principal point changes axes, to (180, 320).
TEST(ScalePreviewIntrinsicsTest, TheLargerPrincipalPointGoesWithTheLongerSide) {
  const AREngineIntrinsics texture{Vec2(1500, 1400), Vec2(960, 540), glm::ivec2(1920, 1080)};
  const PreviewIntrinsics landscape = ScalePreviewIntrinsics(texture, 640, 480);
  EXPECT_FLOAT_EQ(landscape.cx, 320);
  EXPECT_FLOAT_EQ(landscape.cy, 180);
  EXPECT_FLOAT_EQ(landscape.fx, 500);
  const PreviewIntrinsics portrait = ScalePreviewIntrinsics(texture, 480, 640);
  EXPECT_FLOAT_EQ(portrait.cx, 180);
  EXPECT_FLOAT_EQ(portrait.cy, 320);
  EXPECT_FLOAT_EQ(portrait.fy, 1400.0f / 3) << "fx and fy are not swapped";
}

// Runs a front-end against a simulated phone and a peer server. The map id, point id and settings
// are process-wide, so they are saved before a test and put back after it; otherwise one test's
// server choice would leak into the next.
class FrontEndTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    mapId_ = GlobalValues::MapID;
    poiId_ = GlobalValues::PoiID;
    settings_ = PelorinSettings::Current();
  }
  void TearDown() override {
    // The device was built on the world and goes first, before the base fixture's own teardown.
    device_.reset();
    GlobalValues::MapID = mapId_;
    GlobalValues::PoiID = poiId_;
    PelorinSettings::Set(settings_);
    EngineTest::TearDown();
  }
  /// The production server's prefix at `peer`.
  void ServeFrom(VpsPeer& peer) {
    // The settings are copied, changed in one field and set as a whole, so the other fields keep
    // their values. The prefix has to end in a slash because the request path is joined straight
    // to it, and map id 163 is what selects this prefix over the test server's.
    UsePeer(peer);
    PelorinSettings settings = PelorinSettings::Current();
    settings.vpsProServerPrefix = peer.server().positioningUrl() + "/";
    PelorinSettings::Set(settings);
    GlobalValues::MapID = 163;
  }
  /// The phone stands still at `truth`; drift is off so the localiser's offset stays put.
  SimulatedARDevice& Phone(const ARPose& truth) {
    SimulatedARDeviceOptions options;
    options.driftPercentOfDistance = 0;
    options.driftDegreesPerMinute = 0;
    options.startSeconds = 0;
    // The lambda copies the pose, because the device outlives this call and a captured reference
    // would dangle. Both device slots get the same phone, so either front-end can find it. They
    // hold plain pointers while device_ owns the object, so a second call must fill them again
    // before a frame runs.
    device_ = std::make_unique<SimulatedARDevice>(world(), [truth] { return truth; }, options);
    ARDevices::Of(world()).framework = device_.get();
    ARDevices::Of(world()).engine = device_.get();
    return *device_;
  }
  /// Where the phone's tracking frame lies, as the localiser's offset (its map has y down).
  static vps_server::TrackingOffset OffsetOf(const ARPose& start) {
    // Only the heading is kept, so the pose must be upright. A phone at (3, 1.5, -4) turned 70
    // degrees about the vertical gives the offset (3, -1.5, -4) and 70 degrees.
    const Vec3 forward = start.rotation * vec3::forward;
    return {start.position.x, -start.position.y, start.position.z, glm::degrees(std::atan2(forward.x, forward.z))};
  }
  // Also makes the positioning controller the front-ends work with, so a test may call this for
  // that alone. Tests that go through both front-ends must destroy the two objects, by these
  // names, after each round.
  Camera* ContentCamera() {
    GameObject* content = GameObject::Create("ARContentCamera");
    content->SetTag("MainCamera");
    GameObject::Create("TalvoARVPASController")->AddComponent<TalvoARVPASController>();
    return content->AddComponent<Camera>();
  }

  // Values from before the test, for TearDown to put back.
  int mapId_ = 0, poiId_ = 0;
  PelorinSettings settings_;
  std::unique_ptr<SimulatedARDevice> device_;
};

// Steps the world directly by 20 ms a frame. A quit request only raises a flag here, so the world
// can go on ticking after it; the last three frames have no expectation of their own and pass by
// running through without a crash.
TEST_F(FrontEndTest, TheHeldBackKeyQuitsTheMakersSceneAndNothingReachesTheGoneFacade) {
  Phone(ARPose{Vec3(0, 1.5f, 0), Euler(0, 0, 0)});
  ContentCamera();
  GameObject::Create("front-end")->AddComponent<AREngineVPASControllerForMapId>();
  auto run = [this](int frames) {
    for (int i = 0; i < frames; ++i) world().Tick(0.02);
  };
  run(5);
  world().input().PressKey(Key::Escape);
  run(3);
  EXPECT_TRUE(world().application().quitRequested());
  world().input().ReleaseKey(Key::Escape);
  run(3);  // frames after the quit hand nothing over either
}

// SetServersByMapId reads the global map id and settings and writes its result to
// GlobalDataBundles, so the checks look there and not at the facade. Map 120 takes the test prefix
// with the session port written right behind its colon; map 163 takes the production prefix, which
// has no port added. The destroy path differs between the two, so one expectation cannot be made
// from the other by swapping the prefix.
TEST_F(FrontEndTest, EveryServerAddressFollowsTheMapIdAndTheSettings) {
  struct Case {
    int mapId;
    std::string create, frames, location, destroy;
  };
  PelorinSettings settings = PelorinSettings::Current();
  settings.vpsTestServerPrefix = "http://10.0.0.7:";
  settings.vpsSessionPort = 9000;
  settings.vpsProServerPrefix = "https://vps.example/";
  settings.vpsLogCollectorUrl = "http://10.0.0.8:9100/ar-client/log_collector";
  PelorinSettings::Set(settings);
  for (const Case& c : {Case{120, "http://10.0.0.7:9000/ar-vps-ui/createsession_poi_map", "http://10.0.0.7:9000/ar-vps-ui/trackframe",
                             "http://10.0.0.7:9000/ar-vps-ui/getlocation", "http://10.0.0.7:9000/ar-vps-ui/sessiondestory"},
                        Case{163, "https://vps.example/ar-vps-ui/createsession_poi_map", "https://vps.example/ar-vps-ui/trackframe",
                             "https://vps.example/ar-vps-ui/getlocation", "https://vps.example/ar-vps-ui/sessiondestroy"}}) {
    GlobalValues::MapID = c.mapId;
    auto* facade = GameObject::Create("facade")->AddComponent<VPASControllerInterface>();
    SetServersByMapId(*facade);
    EXPECT_EQ(G::gVpasCreateSessionUrl, c.create) << c.mapId;
    EXPECT_EQ(G::gVpasTrackFrameUrl, c.frames) << c.mapId;
    EXPECT_EQ(G::gVpasGetLocationUrl, c.location) << c.mapId << ": the location request after the map-id session";
    EXPECT_EQ(G::gVpasDestroySessionUrl, c.destroy) << c.mapId;
    EXPECT_EQ(G::gVpasUploadErrorCodeUrl, settings.vpsLogCollectorUrl) << c.mapId;
    EXPECT_EQ(G::gVersion, Version::Open);
  }
  // Default settings with map 120 again, so the built-in test prefix and port show through.
  PelorinSettings::Set(PelorinSettings{});
  GlobalValues::MapID = 120;
  SetServersByMapId(*GameObject::Create("facade")->AddComponent<VPASControllerInterface>());
  EXPECT_EQ(G::gVpasCreateSessionUrl, "http://127.0.0.1:8000/ar-vps-ui/createsession_poi_map") << "the defaults";
  EXPECT_EQ(G::gVpasUploadErrorCodeUrl, "http://127.0.0.1:8100/ar-client/log_collector");
}

// Both front-ends go through the same steps with one peer. The localiser is told where the phone's
// tracking frame lies, and the content camera must end at that pose. The pose is about 5.2 units
// from the origin, so a camera left at the origin cannot pass.
TEST_F(FrontEndTest, BothFrontEndsPutTheContentCameraAtThePhonesTruePose) {
  VpsPeer& peer = StartPeer();
  // No wait between requests, so the first fix comes as soon as the server can give it.
  std::ofstream(dir_ / "streaming" / "config.txt") << "request_interval_ms = 0\n";
  const ARPose truth{Vec3(3, 1.5f, -4), Euler(0, 70, 0)};
  peer.server().localiser().SetOffset(OffsetOf(truth));
  Phone(truth);
  for (bool maker : {false, true}) {
    SCOPED_TRACE(maker ? "maker AR engine" : "AR framework");
    // The globals still hold the previous front-end's state, which could make the second round
    // pass or fail for the wrong reason.
    RestorePositioningStartValues();
    RestoreEngineStartValues();
    Camera* content = ContentCamera();
    GameObject* front = GameObject::Create("front-end");
    if (maker) {
      auto* engine = front->AddComponent<AREngineVPASControllerForMapId>();
      engine->ARContentCamera = Ref<Camera>(content);
    } else {
      // The framework front-end works with two cameras: a tracked one moved by the pose driver and
      // the content camera. The maker's front-end is given the content camera alone.
      GameObject* tracked = GameObject::Create("ARFoundationCamera");
      tracked->AddComponent<ARPoseDriver>();
      auto* framework = front->AddComponent<ARFoundationVPASControllerForMapId>();
      framework->ARFoundationCamera = Ref<Camera>(tracked->AddComponent<Camera>());
      framework->ARContentCamera = Ref<Camera>(content);
      GameObject* shown = GameObject::Create("content");
      framework->ARContent = Ref<GameObject>(shown);
    }
    ServeFrom(peer);
    ASSERT_TRUE(RunUntil([&] { return glm::length(content->transform().position() - truth.position) < 0.01f; }, 8000));
    // A difference of 0.01 between two unit vectors is an angle of about 0.6 degrees.
    EXPECT_LT(glm::length(content->transform().forward() - truth.rotation * vec3::forward), 0.01f);
    EXPECT_EQ(G::gTrackerType, maker ? TrackingType::AREngine : TrackingType::ARCore);
    if (!maker) {
      EXPECT_TRUE(GameObject::Find("content")->activeSelf()) << "the first fix shows the content";
    }
    EXPECT_EQ(std::make_pair(G::gAdjustWidth, G::gAdjustHeight), std::make_pair(1280, 720));
    // All lookups by name are done before the first object is destroyed. Some names exist in one
    // of the two rounds only, hence the null check below. Objects left over would share their
    // names with those of the next round, and Find could return the old ones.
    for (GameObject* made : {GameObject::Find("ARContentCamera"), GameObject::Find("TalvoARVPASController"), front,
                             GameObject::Find("ARFoundationCamera"), GameObject::Find("content")}) {
      if (made) GameObject::Destroy(made);
    }
    // Gives the destroyed objects frames to finish in before the globals are reset for the next
    // round.
    RunFor(50);
  }
}

TEST_F(FrontEndTest, TheCameraImageIsMadeOnlyForTheFramesThatAreSent) {
  VpsPeer& peer = StartPeer();
  std::ofstream(dir_ / "streaming" / "config.txt") << "request_interval_ms = 500\n";
  const ARPose truth{Vec3(3, 1.5f, -4), Euler(0, 70, 0)};
  peer.server().localiser().SetOffset(OffsetOf(truth));
  for (bool maker : {false, true}) {
    SCOPED_TRACE(maker ? "maker AR engine" : "AR framework");
    RestorePositioningStartValues();
    RestoreEngineStartValues();
    int images = 0;
    // Counts and then draws the usual image, so the localiser is served as before. The device
    // keeps a reference to this round's counter, so no frame may run after the loop body ends
    // until Phone has replaced the device.
    Phone(truth).SetImageSource([&images](const ARPose& pose, uint8_t* gray, int width, int height) {
      ++images;
      SimulatedARDevice::SyntheticImage(pose, gray, width, height);
    });
    Camera* content = ContentCamera();
    GameObject* front = GameObject::Create("front-end");
    if (maker) {
      front->AddComponent<AREngineVPASControllerForMapId>()->ARContentCamera = Ref<Camera>(content);
    } else {
      GameObject* tracked = GameObject::Create("ARFoundationCamera");
      tracked->AddComponent<ARPoseDriver>();
      auto* framework = front->AddComponent<ARFoundationVPASControllerForMapId>();
      framework->ARFoundationCamera = Ref<Camera>(tracked->AddComponent<Camera>());
      framework->ARContentCamera = Ref<Camera>(content);
    }
    ServeFrom(peer);
    // Counts over everything the peer has received, the earlier round included, so only the
    // difference between two calls is meaningful.
    auto frames = [&] {
      size_t n = 0;
      for (const auto& r : peer.server().received()) n += r.path.ends_with("/trackframe");
      return n;
    };
    ASSERT_TRUE(RunUntil([&] { return glm::length(content->transform().position() - truth.position) < 0.01f; }, 8000));
    // Half a second between requests: hundreds of frames in the next 1.5 s, a few of them sent,
    // and only those have their image made.
    const size_t sentBefore = frames();
    const int madeBefore = images;
    RunFor(1500);
    const int sent = static_cast<int>(frames() - sentBefore);
    // 1500 ms at one request per 500 ms makes about three; two leaves room for where the interval
    // begins and for slow answers.
    EXPECT_GE(sent, 2);
    // One image more than the requests is allowed, since the last frame may have its image made
    // while its request has not yet reached the peer.
    EXPECT_LE(images - madeBefore, sent + 1);
    EXPECT_LT(glm::length(content->transform().position() - truth.position), 0.01f) << "still located";
    for (GameObject* made : {GameObject::Find("ARContentCamera"), GameObject::Find("TalvoARVPASController"), front,
                             GameObject::Find("ARFoundationCamera")}) {
      if (made) GameObject::Destroy(made);
    }
    RunFor(50);
  }
}

}  // namespace
}  // namespace pel::test
