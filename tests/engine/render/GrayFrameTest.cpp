/*
 * Renders gray camera frames of a small textured scene and compares their pixels, together with
 * the sensor effects and the depth image that go with them. The fixture builds the scene and
 * measures how far two images differ. The tests render a reference frame, then change the pose,
 * the intrinsics or the noise and look at the difference. Blur and gain are checked on hand-made
 * stripes, whose result can be worked out exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/DepthImage.h"
#include "engine/render/GrayFrame.h"
#include "tests/engine/render/RenderTest.h"

namespace pel {
namespace {

class GrayFrameTest : public test::RenderTest {
 protected:
  /// A floor of 1 m tiles in random grays, with a few boxes standing on it, under one root.
  static GameObject* MakeFloor() {
    GameObject* floor = GameObject::Create("Floor");
    auto tiles = Texture::Solid(16, 16, 0);
    // A fixed start value gives the same tiles on every run, so the thresholds below meet the same
    // picture.
    uint32_t state = 7;
    for (size_t i = 0; i < tiles->pixels.size(); i += 4) {
      state = state * 1664525u + 1013904223u;
      // The top byte of the state is the best mixed one; modulo 200 keeps the gray between 40 and
      // 239.
      auto gray = static_cast<uint8_t>(40 + (state >> 24) % 200);
      tiles->pixels[i] = tiles->pixels[i + 1] = tiles->pixels[i + 2] = gray;
      tiles->pixels[i + 3] = 255;
    }
    GameObject* ground = MakeCube("Ground", {0, -0.05f, 8}, 1, {1, 1, 1, 1});
    ground->transform().SetParent(&floor->transform());
    // The slab is 0.1 m thick and centred at y = -0.05, so its top lies at y = 0, where the boxes
    // stand.
    ground->transform().SetLocalScale({16, 0.1f, 16});
    ground->GetComponent<MeshRenderer>()->material()->SetMainTexture(tiles);
    for (int i = 0; i < 4; ++i) {
      GameObject* box = MakeCube("Box", {-3.0f + 2.0f * static_cast<float>(i), 0.5f, 6.0f + static_cast<float>(i)}, 1,
                                 {0.2f + 0.2f * static_cast<float>(i), 0.9f, 0.5f, 1});
      box->transform().SetParent(&floor->transform());
    }
    return floor;
  }
  static double MeanDifference(const GrayImage& a, const GrayImage& b) {
    double sum = 0;
    // Both images need the same size, and an empty one would divide zero by zero.
    for (size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(static_cast<int>(a.pixels[i]) - static_cast<int>(b.pixels[i]));
    return sum / static_cast<double>(a.pixels.size());
  }
};

TEST_F(GrayFrameTest, AFrameFromAPoseIsRepeatableAndMovesWithThePose) {
  GameObject* floor = MakeFloor();
  MakeCube("Prop", {0, 1.4f, 3}, 0.6f, {1, 0, 0, 1});  // content, not part of the floor
  CameraIntrinsics k;  // 1280 x 720
  CameraPose pose{{0, 1.5f, 0}, Euler({15, 0, 0})};

  // The last argument limits the drawing to what hangs under `floor`; the prop has no parent, so
  // it stays out.
  GrayImage first = renderer_->RenderGrayFrame(pose, k, {}, floor);
  ASSERT_EQ(first.width, 1280);
  ASSERT_EQ(first.height, 720);
  ASSERT_EQ(first.pixels.size(), 1280u * 720u);
  EXPECT_EQ(renderer_->RenderGrayFrame(pose, k, {}, floor).pixels, first.pixels);
  GrayImage withProp = renderer_->RenderGrayFrame(pose, k);
  EXPECT_GT(MeanDifference(withProp, first), 0.5) << "content outside the floor shows only when asked";

  CameraPose aside = pose;
  aside.position.x += 0.5f;
  EXPECT_GT(MeanDifference(renderer_->RenderGrayFrame(aside, k, {}, floor), first), 10);

  GrayImage upright = renderer_->RenderGrayFrame(pose, Portrait(k), {}, floor);
  EXPECT_EQ(upright.width, 720);
  EXPECT_EQ(upright.height, 1280);
}

TEST_F(GrayFrameTest, SensorNoiseIsSeededAndMotionBlurSmearsAlongItsDirection) {
  GameObject* floor = MakeFloor();
  CameraIntrinsics k = IntrinsicsFromFieldOfView(60, 320, 180);
  CameraPose pose{{0, 1.5f, 0}, Euler({20, 0, 0})};
  GrayImage clean = renderer_->RenderGrayFrame(pose, k, {}, floor);

  GrayFrameSettings noisy;
  noisy.noiseSigma = 6;
  GrayImage a = renderer_->RenderGrayFrame(pose, k, noisy, floor);
  EXPECT_EQ(renderer_->RenderGrayFrame(pose, k, noisy, floor).pixels, a.pixels) << "same seed, same noise";
  // 6 * 0.8 = 4.8 gray levels are expected, and 3.8 to 5.8 accepted.
  EXPECT_NEAR(MeanDifference(a, clean), 6 * 0.8, 1.0) << "mean absolute deviation of a normal is 0.8 sigma";
  noisy.noiseSeed = 2;
  EXPECT_NE(renderer_->RenderGrayFrame(pose, k, noisy, floor).pixels, a.pixels);

  // Blur along x leaves a picture of vertical stripes as it is and flattens horizontal ones.
  auto stripes = [](bool vertical) {
    GrayImage g{64, 64, std::vector<uint8_t>(64 * 64)};
    for (int y = 0; y < 64; ++y) {
      // With `vertical` true the gray changes with y: rows 0 to 3 are 50, rows 4 to 7 are 200, and
      // so on, so the bands run along x.
      for (int x = 0; x < 64; ++x) g.pixels[static_cast<size_t>(y * 64 + x)] = ((vertical ? y : x) / 4) % 2 ? 200 : 50;
    }
    return g;
  };
  GrayFrameSettings blur;
  // Eight pixels are one full period of the stripes, so the blur averages four dark and four light
  // ones: (4 * 50 + 4 * 200) / 8 = 125.
  blur.motionBlurPixels = 8;
  GrayImage along = stripes(true), across = stripes(false);
  ApplySensorEffects(along, blur);
  ApplySensorEffects(across, blur);
  EXPECT_EQ(along.pixels, stripes(true).pixels);
  EXPECT_NEAR(across.at(32, 32), 125, 2);

  GrayFrameSettings brighter;
  brighter.gain = 1.5f;
  GrayImage lit = stripes(true);
  ApplySensorEffects(lit, brighter);
  // 50 * 1.5 = 75, while 200 * 1.5 = 300 does not fit in a byte.
  EXPECT_EQ(lit.at(0, 0), 75);
  EXPECT_EQ(lit.at(0, 4), 255) << "clipped at white";
}

TEST_F(GrayFrameTest, DepthIsTheDistanceAlongTheViewAxisAndZeroWhereNothingIsDrawn) {
  // A wall 4 m ahead, 2 m wide, seen from the origin: its edge pixels are farther along their
  // rays than the centre's, yet all lie 4 m along the axis.
  GameObject* wall = MakeCube("Wall", {0, 0, 4.5f}, 1, {0.5f, 0.5f, 0.5f, 1});
  // The cube is 1 m deep around z = 4.5, so the face towards the camera lies at z = 4.
  wall->transform().SetLocalScale({2, 2, 1});
  CameraIntrinsics k = IntrinsicsFromFieldOfView(60, 320, 180);
  DepthImage depth;
  GrayImage gray = renderer_->RenderGrayFrame({{0, 0, 0}, IdentityQuat()}, k, {}, nullptr, &depth);
  ASSERT_EQ(depth.width, 320);
  ASSERT_EQ(depth.height, 180);
  ASSERT_EQ(depth.metres.size(), 320u * 180u);
  EXPECT_NEAR(depth.at(160, 90), 4, 0.005);
  const int edge = static_cast<int>(k.cx + k.fx * 0.95f / 4);  // 0.95 m right of the axis
  // Along its ray this point is sqrt(4 * 4 + 0.95 * 0.95) = 4.11 m away, far outside the
  // tolerance, so a ray length would fail here.
  EXPECT_NEAR(depth.at(edge, 90), 4, 0.005);
  EXPECT_NEAR(depth.at(160, static_cast<int>(k.cy - k.fy * 0.95f / 4)), 4, 0.005) << "rows from the top";
  EXPECT_EQ(depth.at(5, 5), 0) << "nothing drawn there";
  EXPECT_GT(gray.at(160, 90), 50);
}

}  // namespace
}  // namespace pel
