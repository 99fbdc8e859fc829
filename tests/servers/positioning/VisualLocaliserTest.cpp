// The visual localiser on a map of one room of the sample floor, built from frames the renderer
// draws: a frame from elsewhere in the room is positioned, a portrait frame gives the upright
// camera's pose, blank frames and places off the map are not positioned, threads share the map,
// and a session on a map id without a map is refused.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "engine/json/JsonValue.h"
#include "positioning/client/RequestSignature.h"
#include "servers/positioning/VpsServer.h"
#include "servers/positioning/visual/GrayJpeg.h"
#include "servers/positioning/visual/GridScan.h"
#include "servers/positioning/visual/MapBuilder.h"
#include "servers/positioning/visual/VisualLocaliser.h"
#include "tests/support/TestWorld.h"
#include "vpasplugin/vpasplugin.h"

namespace pel::vps_server {
namespace {

constexpr int64_t kMapId = 163;
const CameraIntrinsics kCamera{960, 960, 640, 360, 1280, 720};

struct Truth {
  ScanFrame frame;
  std::array<double, 12> pose{};
};

/// The camera to map of a scan entry as the localiser answers it (rotation's columns, then the
/// position).
std::array<double, 12> PoseOf(const ScanEntry& e) {
  std::array<double, 12> pose{};
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 3; ++r) pose[static_cast<size_t>(c * 3 + r)] = e.cameraToMap[static_cast<size_t>(c * 4 + r)];
  }
  return pose;
}

double PositionError(const std::array<double, 12>& a, const std::array<double, 12>& b) {
  return std::hypot(a[9] - b[9], a[10] - b[10], a[11] - b[11]);
}

double AngleDegrees(const std::array<double, 12>& a, const std::array<double, 12>& b) {
  double trace = 0;
  for (size_t i = 0; i < 9; ++i) trace += a[i] * b[i];
  return std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0)) * 180 / M_PI;
}

class VisualLocaliserTest : public ::testing::Test {
 protected:
  // The room: the hall's south-west corner, a 3 x 3 grid of places 3 m apart, eight headings.
  static void SetUpTestSuite() {
    dir_ = new std::filesystem::path(test::MakeTempDir("pelorin-visual"));
    std::string error;
    scene_ = FloorScene::Load(std::string(PELORIN_CONTENT_DIR) + "/maps/SHA_F2.pelorin", error).release();
    ASSERT_TRUE(scene_) << error;
    MapBuilder builder(kMapId, {});
    for (float x : {-16.0f, -13.0f, -10.0f}) {
      for (float z : {-8.0f, -5.0f, -2.0f}) {
        for (int h = 0; h < 8; ++h) builder.Add(ExtractKeyframe(scene_->Render({x, 1.5f, z}, Euler({10, 45.0f * h, 0}), kCamera), {}));
      }
    }
    ASSERT_TRUE(WriteMapFile((*dir_ / "room.map").string(), builder.Finish(), error)) << error;
    maps_ = MapLibrary::Load(dir_->string(), error).release();
    ASSERT_TRUE(maps_) << error;
  }
  static void TearDownTestSuite() {
    delete maps_;
    delete scene_;
    std::filesystem::remove_all(*dir_);
    delete dir_;
  }

  /// A frame as the phone's library sends it, landscape.
  static LocaliserFrame Sent(const GrayImage& image, const CameraIntrinsics& k, const std::string& session = "s") {
    LocaliserFrame frame;
    frame.sessionId = session;
    frame.mapId = kMapId;
    frame.intrinsics = {k.fx, 0, k.cx, 0, k.fy, k.cy, 0, 0, 1};
    frame.trackingPose = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    frame.jpeg = EncodeGrayJpeg(image, 80);
    frame.width = image.width;
    frame.height = image.height;
    return frame;
  }
  static Truth Frame(Vec3 at, Vec3 euler) {
    Truth t{scene_->Render(at, Euler(euler), kCamera), {}};
    t.pose = PoseOf(t.frame.entry);
    return t;
  }
  VisualLocaliser Localiser() { return VisualLocaliser(std::shared_ptr<const MapLibrary>(maps_, [](const MapLibrary*) {})); }

  static std::filesystem::path* dir_;
  static FloorScene* scene_;
  static MapLibrary* maps_;
};

std::filesystem::path* VisualLocaliserTest::dir_ = nullptr;
FloorScene* VisualLocaliserTest::scene_ = nullptr;
MapLibrary* VisualLocaliserTest::maps_ = nullptr;

TEST_F(VisualLocaliserTest, AFrameFromElsewhereInTheRoomIsPositionedWithin10CmAnd1Degree) {
  VisualLocaliser localiser = Localiser();
  // Lower and off the grid, pitched and rolled otherwise than every keyframe.
  for (const auto& [at, euler] : {std::pair{Vec3(-11.6f, 1.38f, -6.4f), Vec3(16, 200, 3)}, std::pair{Vec3(-14.2f, 1.55f, -3.1f), Vec3(4, 290, -3)}}) {
    const Truth truth = Frame(at, euler);
    const QueryResult answer = localiser.Query(Sent(truth.frame.gray, kCamera));
    ASSERT_TRUE(answer.positioned) << answer.reason;
    EXPECT_LT(PositionError(answer.pose, truth.pose), 0.1);
    EXPECT_LT(AngleDegrees(answer.pose, truth.pose), 1.0);
  }
}

TEST_F(VisualLocaliserTest, APortraitFrameGivesTheUprightCamerasPose) {
  // A phone held upright: its sensor lies turned a quarter about the view (image x down the
  // upright view, image y to its left), and the library turns the sensor's image clockwise; the
  // tracking pose it sends with it is the upright camera's, and so must the answer be.
  const Quat upright = Euler(Vec3(12, 215, 0));
  Quat sensor = upright * AngleAxis(90, Vec3(0, 0, 1));
  if (glm::dot(sensor * Vec3(1, 0, 0), upright * Vec3(0, -1, 0)) < 0.5f) sensor = upright * AngleAxis(-90, Vec3(0, 0, 1));
  const ScanFrame shot = scene_->Render({-12.3f, 1.46f, -5.8f}, sensor, kCamera);
  GrayImage turned;
  turned.width = shot.gray.height;
  turned.height = shot.gray.width;
  const uint8_t* pixels = rotate_image(shot.gray.pixels.data(), shot.gray.width, shot.gray.height, 90);
  ASSERT_TRUE(pixels);
  turned.pixels.assign(pixels, pixels + shot.gray.pixels.size());
  const QueryResult answer = Localiser().Query(Sent(turned, Portrait(kCamera)));
  ASSERT_TRUE(answer.positioned) << answer.reason;
  const std::array<double, 12> truth = PoseOf(scene_->Render({-12.3f, 1.46f, -5.8f}, upright, kCamera).entry);
  EXPECT_LT(PositionError(answer.pose, truth), 0.1);
  EXPECT_LT(AngleDegrees(answer.pose, truth), 1.0) << "the answer is the upright camera's, not the sensor's";
}

TEST_F(VisualLocaliserTest, BlankFramesAndPlacesOffTheMapAreNotPositioned) {
  VisualLocaliser localiser = Localiser();
  GrayImage blank;
  blank.width = kCamera.width, blank.height = kCamera.height;
  blank.pixels.assign(static_cast<size_t>(blank.width * blank.height), 128);
  const QueryResult wall = localiser.Query(Sent(blank, kCamera));
  EXPECT_FALSE(wall.positioned);
  EXPECT_NE(wall.reason.find("too few features"), std::string::npos) << wall.reason;
  // The far end of a corridor the room never sees, and the gate area behind the room.
  for (const auto& [at, euler] : {std::pair{Vec3(46, 1.5f, 0.5f), Vec3(8, 90, 0)}, std::pair{Vec3(6, 1.5f, 36), Vec3(8, 0, 0)}}) {
    const QueryResult elsewhere = localiser.Query(Sent(Frame(at, euler).frame.gray, kCamera));
    EXPECT_FALSE(elsewhere.positioned) << "answered " << elsewhere.pose[9] << ", " << elsewhere.pose[11];
    EXPECT_FALSE(elsewhere.reason.empty());
  }
  // A frame of another map id: no map, no answer.
  LocaliserFrame other = Sent(Frame({-12, 1.5f, -5}, {10, 180, 0}).frame.gray, kCamera);
  other.mapId = 999;
  EXPECT_EQ(localiser.Locate(other).outcome, LocaliserAnswer::Outcome::NotPositioned);
  EXPECT_FALSE(localiser.Covers(999));
}

TEST_F(VisualLocaliserTest, ThreadsAtOnceGiveTheAnswersOneThreadGives) {
  VisualLocaliser localiser = Localiser();
  std::vector<LocaliserFrame> frames;
  for (float heading : {0.0f, 120.0f, 240.0f}) frames.push_back(Sent(Frame({-12.5f, 1.5f, -5.5f}, {10, heading, 0}).frame.gray, kCamera));
  // Every query a session of its own, so that no earlier fix adds candidates.
  auto query = [&localiser](LocaliserFrame frame, const std::string& session) {
    frame.sessionId = session;
    return localiser.Query(frame).pose;
  };
  std::vector<std::array<double, 12>> alone;
  for (size_t i = 0; i < frames.size(); ++i) alone.push_back(query(frames[i], "alone " + std::to_string(i)));
  std::vector<std::thread> threads;
  std::vector<std::vector<std::array<double, 12>>> answers(4);
  for (size_t t = 0; t < answers.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < frames.size(); ++i) answers[t].push_back(query(frames[i], std::to_string(t) + " " + std::to_string(round) + " " + std::to_string(i)));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const auto& poses : answers) {
    for (size_t i = 0; i < poses.size(); ++i) EXPECT_EQ(poses[i], alone[i % alone.size()]);
  }
}

TEST_F(VisualLocaliserTest, ASessionOnAMapIdWithoutAMapIsRefused) {
  VpsOptions options;
  options.port = options.mapIdPort = options.logPort = 0;
  options.localiserKind = LocaliserKind::Visual;
  options.mapsFolder = dir_->string();
  VpsServer server(options);
  std::string error;
  ASSERT_TRUE(server.Start(error)) << error;
  std::thread serving([&] { server.Run(); });
  httplib::Client client(server.positioningUrl());
  auto open = [&](int64_t mapId) {
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const SignParameters signed_ = {{"app_id", int64_t{0}}, {"map_id", mapId}, {"poi_id", int64_t{109}}, {"timestamp", ms}};
    return client.Post("/ar-vps-ui/createsession",
                       R"({"app_id":0,"map_id":)" + std::to_string(mapId) + R"(,"poi_id":109,"timestamp":)" + std::to_string(ms) +
                           R"(,"sign":")" + RequestSign(signed_, options.salt) + "\"}",
                       "application/json");
  };
  auto known = open(kMapId), unknown = open(999);
  server.Stop();
  serving.join();
  ASSERT_TRUE(known && unknown);
  EXPECT_EQ(known->status, 200);
  EXPECT_EQ(unknown->status, 404);
  EXPECT_EQ(JsonValue::Parse(unknown->body)->At("message")->asString(), "no map for map id 999");
}

}  // namespace
}  // namespace pel::vps_server
