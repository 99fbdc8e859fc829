// The simulated phone's camera: the renderer's gray frames of the floor model from the phone's
// true pose, and the scan they make.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "apps/desktop/FloorView.h"
#include "apps/desktop/PhoneCamera.h"
#include "apps/desktop/ScanRecorder.h"
#include "core/GlobalDataTools.h"
#include "engine/assets/GrayPng.h"
#include "engine/json/JsonValue.h"
#include "props/ModleMapMgr.h"
#include "tests/engine/render/RenderTest.h"
#include "vpasplugin/vpasplugin.h"

namespace pel::desktop {
namespace {

// The z of the wall's near side: MakeFloorModel centres a wall 1 m thick half a metre further on,
// at 8, so it spans 7.5 to 8.5.
constexpr float kWallFace = 7.5f;

// Gives each test a small floor model and a simulated device whose true pose is `truth_`. Tests
// attach a PhoneCamera with Serve, then take frames through Frame and compare them with what
// Expected draws directly.
class PhoneCameraTest : public test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so it has to be checked here
    // before anything is built on the renderer.
    if (IsSkipped()) return;
    MakeFloorModel();
    SimulatedARDeviceOptions options;
    options.startSeconds = 0;
    options.previewSize = {320, 180};
    // The device asks for the pose through the lambda, so a test moves the phone by assigning
    // `truth_`, with no need to build the device again.
    device_ = std::make_unique<SimulatedARDevice>(world(), [this] { return truth_; }, options);
    Run(1);
  }
  void TearDown() override {
    // The device was built on the fixture's world, so it goes before the base class tears down.
    device_.reset();
    // The singleton outlives the test; clearing the reference keeps the next test from finding
    // this test's floor model.
    GlobalDataTools::Instance().modleMapMgr = Ref<GameObject>();
    RenderTest::TearDown();
  }

  /// A floor model as the module holds it: planes hidden, a wall, and a prop under PropsRoot.
  void MakeFloorModel() {
    GameObject* root = GameObject::Create("Ground");
    auto* map = root->AddComponent<ModleMapMgr>();
    GameObject* planes = GameObject::Create("Planes", &root->transform());
    GameObject* walls = GameObject::Create("Walls", &root->transform());
    GameObject* props = GameObject::Create("PropsRoot", &root->transform());
    GameObject* hall = MakeCube("Hall", {0, -0.05f, 8}, 1, {0.6f, 0.6f, 0.6f, 1});
    // Scaled around y = -0.05 with a thickness of 0.1, the slab has its top at y = 0; it reaches
    // from z = 0 to 16. The depth test relies on both.
    hall->transform().SetLocalScale({16, 0.1f, 16});
    hall->transform().SetParent(&planes->transform());
    hall->SetActive(false);
    GameObject* wall = MakeCube("Wall", {0, 2, kWallFace + 0.5f}, 1, {0.1f, 0.9f, 0.3f, 1});
    // Centred at y = 2 and 4 high, the wall stands on the floor and ends at y = 4.
    wall->transform().SetLocalScale({16, 4, 1});
    wall->transform().SetParent(&walls->transform());
    // Stands between the phone at z = 0 and the wall, so it would show up in a frame that drew the
    // content by mistake.
    prop_ = MakeCube("Prop", {0, 1.2f, 4}, 0.8f, {1, 0, 0, 1});
    prop_->transform().SetParent(&props->transform());
    map->groundRoot = Ref<GameObject>(planes);
    map->propsRoot = Ref<GameObject>(props);
    hall_ = hall;
    GlobalDataTools::Instance().modleMapMgr = Ref<GameObject>(root);
  }
  /// The frame the phone's camera delivers now.
  GrayImage Frame() {
    ARPreviewImage image = device_->AcquirePreviewImage();
    // The pixels are copied before the image is released, since the plane belongs to the device.
    // The copy takes width * height bytes in one piece, which needs rows without padding.
    GrayImage out{image.width, image.height, std::vector<uint8_t>(image.yPlane, image.yPlane + image.width * image.height)};
    device_->ReleasePreviewImage(image);
    return out;
  }
  CameraIntrinsics Lens() const {
    // The size must be that of `previewSize`, or the intrinsics would not fit the frames they are
    // compared on.
    const ARCameraIntrinsics k = device_->IntrinsicsFor(320, 180);
    CameraIntrinsics out;
    out.fx = k.focalLength.x, out.fy = k.focalLength.y, out.cx = k.principalPoint.x, out.cy = k.principalPoint.y;
    out.width = 320, out.height = 180;
    return out;
  }
  /// What the camera should see: the floor model alone, planes shown, drawn directly.
  GrayImage Expected(const CameraPose& pose, const CameraIntrinsics& k) {
    // Turns the fixture's state round for one drawing, prop off and planes on, then puts both
    // back, so it can be called between frames.
    prop_->SetActive(false);
    hall_->SetActive(true);
    GrayImage out = renderer_->RenderGrayFrame(pose, k);
    prop_->SetActive(true);
    hall_->SetActive(false);
    return out;
  }
  static double MeanDifference(const GrayImage& a, const GrayImage& b) {
    // Pictures of different sizes get a value far above each limit used here, so the comparison
    // fails instead of reading past the shorter one.
    if (a.pixels.size() != b.pixels.size()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(a.pixels[i] - b.pixels[i]);
    return sum / static_cast<double>(a.pixels.size());
  }

  ARPose truth_{Vec3(0, 1.5f, 0), Euler(10, 0, 0)};
  std::unique_ptr<SimulatedARDevice> device_;
  FloorView floor_;
  GameObject* prop_ = nullptr;
  GameObject* hall_ = nullptr;
};

// Leaves the frames as the renderer draws them, so that they can be compared with Expected almost
// exactly.
SensorSettings NoEffects() { return {0, 0, 1}; }

TEST_F(PhoneCameraTest, TheCameraSeesTheWholeFloorModelButNotItsContent) {
  PhoneCamera camera(world(), *renderer_, floor_, NoEffects(), 1);
  camera.Serve(*device_);
  const GrayImage frame = Frame();
  ASSERT_EQ(frame.width, 320);
  // The sensor's turn is multiplied on the right, so it applies in the phone's own axes before the
  // phone's rotation in the world.
  const CameraPose sensor{truth_.position, truth_.rotation * PhoneCamera::SensorTurn()};
  EXPECT_LT(MeanDifference(frame, Expected(sensor, Lens())), 0.5) << "planes and wall, no prop";
  EXPECT_TRUE(prop_->activeSelf() && !hall_->activeSelf()) << "the module's objects are left as they were";

  // Held upright, the phone's landscape sensor image turned a quarter clockwise is the view.
  const uint8_t* turned = rotate_image(frame.pixels.data(), 320, 180, 90);
  ASSERT_TRUE(turned);
  // A quarter turn swaps the sides: 320 by 180 becomes 180 by 320, with the same number of bytes.
  const GrayImage upright{180, 320, std::vector<uint8_t>(turned, turned + 320 * 180)};
  // The limit is wider than the 0.5 above because rotated landscape pixels are compared with a
  // separate portrait drawing, not with the same view drawn twice.
  EXPECT_LT(MeanDifference(upright, Expected({truth_.position, truth_.rotation}, Portrait(Lens()))), 1.5);
}

TEST_F(PhoneCameraTest, TheScanTakesEachFrameOnceWhetherThePhoneHandsItOverOrNot) {
  PhoneCamera camera(world(), *renderer_, floor_, NoEffects(), 1);
  camera.Serve(*device_);
  ScanRecorder scan((dir_ / "scan").string(), 0);
  std::string error;
  ASSERT_TRUE(scan.Open(error)) << error;
  camera.RecordInto(&scan);
  // Nothing has called Frame yet, so the scan must get this frame from AfterFrame itself.
  camera.AfterFrame(*device_, truth_);
  EXPECT_EQ(scan.frames(), 1u) << "a frame no front-end took";
  Run(1);
  // Here the frame is handed over first; AfterFrame must then not record it again, or the count
  // would be 3.
  Frame();
  camera.AfterFrame(*device_, truth_);
  EXPECT_EQ(scan.frames(), 2u) << "the frame handed over, once";
}

TEST_F(PhoneCameraTest, TheScansDepthAndPoseBringEachPixelBackOntoTheFloorModel) {
  SensorSettings sensor;  // noise, exposure and gain on, as by default
  PhoneCamera camera(world(), *renderer_, floor_, sensor, 1);
  camera.Serve(*device_);
  ScanRecorder scan((dir_ / "scan").string(), 0);
  std::string error;
  ASSERT_TRUE(scan.Open(error)) << error;
  camera.RecordInto(&scan);
  // Set before the frame is taken, so the recorded pose has a turn and a shift on two axes; a
  // wrong sign or a swapped axis would then move the points off the model.
  truth_ = {Vec3(1, 1.5f, 0.5f), Euler(15, 20, 0)};
  const GrayImage delivered = Frame();
  // Finished before the index is read back below.
  ASSERT_TRUE(scan.Finish()) << scan.error();

  std::ifstream in(dir_ / "scan" / "scan.json");
  std::stringstream text;
  text << in.rdbuf();
  std::optional<JsonValue> index = JsonValue::Parse(text.str());
  ASSERT_TRUE(index);
  EXPECT_EQ(index->Find("format")->asString(), "pelorin-scan");
  EXPECT_EQ(index->Find("version")->asInteger(), 1);
  ASSERT_EQ(index->Find("frames")->items().size(), 1u);
  const JsonValue& entry = index->Find("frames")->items()[0];
  auto number = [&](const char* key) { return entry.Find(key)->asDouble(); };
  auto picture = [&](const char* key) {
    std::ifstream file(dir_ / "scan" / entry.Find(key)->asString(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return DecodeGrayPNG(bytes.str());
  };
  const std::optional<GrayPicture> gray = picture("gray"), depth = picture("depth");
  ASSERT_TRUE(gray && depth);
  EXPECT_EQ(gray->bitDepth, 8);
  // The decoder's samples also have to hold 16-bit depth, so they are narrowed to bytes for the
  // comparison.
  EXPECT_EQ(std::vector<uint8_t>(gray->samples.begin(), gray->samples.end()), delivered.pixels) << "the frame as delivered";
  ASSERT_EQ(depth->bitDepth, 16);
  ASSERT_EQ(number("width"), 320);
  Mat4 toMap;
  const std::vector<JsonValue>& m = entry.Find("cameraToMap")->items();
  ASSERT_EQ(m.size(), 16u);
  // The sixteen numbers go in four by four: number 7 lands in toMap[1][3].
  for (int i = 0; i < 16; ++i) toMap[i / 4][i % 4] = static_cast<float>(m[static_cast<size_t>(i)].asDouble());

  // Every pixel with a depth, put back into the content frame (y up), lies on the floor's top
  // before the wall or on the wall's face (4 m high); pixels without one look above the wall.
  int onFloor = 0, onWall = 0, empty = 0;
  // Steps of 7 give 26 rows and 46 columns, 1196 pixels spread over the frame.
  for (int v = 0; v < 180; v += 7) {
    for (int u = 0; u < 320; u += 7) {
      // Depth is stored in thousandths of a metre: a sample of 7500 is 7.5 m.
      const float z = depth->samples[static_cast<size_t>(v * 320 + u)] / 1000.0f;
      // Zero stands for no surface; put back into space it would land on the camera itself and
      // fail the check.
      if (z == 0) {
        ++empty;
        continue;
      }
      // The pinhole projection undone: the offset from the principal point over the focal length,
      // times the depth. A pixel at cx, cy lies straight ahead, at (0, 0, z).
      const Vec3 cam((u - number("cx")) / number("fx") * z, (v - number("cy")) / number("fy") * z, z);
      const Vec4 map = toMap * Vec4(cam, 1);
      // The map frame has y down, so a map y of -1.5 is 1.5 m up in the content frame.
      const Vec3 content(map.x, -map.y, map.z);
      // Rounding and pose error may move a point by up to 2 cm; the wall's upper limit of 4.02 has
      // the same margin.
      const bool floor = std::abs(content.y) < 0.02f && content.z > 0 && content.z < kWallFace;
      const bool wall = std::abs(content.z - kWallFace) < 0.02f && content.y > 0 && content.y < 4.02f;
      EXPECT_TRUE(floor || wall) << "pixel (" << u << ", " << v << ") lands at " << content.x << ", " << content.y << ", " << content.z;
      onFloor += floor, onWall += wall;
    }
  }
  // These minimums keep the loop from passing on nothing, as it would if each depth were zero or
  // each point fell on one surface.
  EXPECT_GT(onFloor, 50);
  EXPECT_GT(onWall, 50);
  EXPECT_GT(empty, 10);
}

}  // namespace
}  // namespace pel::desktop
