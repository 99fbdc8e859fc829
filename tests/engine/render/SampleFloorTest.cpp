/*
 * Renders gray views of a bundled floor model and checks that no two look alike. Three spots with
 * four headings each give 12 frames, and each pair is compared by the mean absolute difference of
 * its pixels.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "tests/engine/render/RenderTest.h"

namespace pel {
namespace {

class SampleFloorTest : public test::RenderTest {};

TEST_F(SampleFloorTest, PlacesOnTheSampleFloorLookUnlikeEachOther) {
  auto bundle = AssetBundle::LoadFromFile(std::string(PELORIN_CONTENT_DIR) + "/maps/SHA_F2.pelorin");
  ASSERT_TRUE(bundle);
  auto model = bundle->LoadAsset("Ground");
  ASSERT_TRUE(model);
  GameObject* floor = GameObject::Instantiate(*model);
  CameraIntrinsics k = IntrinsicsFromFieldOfView(60, 320, 180);
  // Eye height, looking level in the four directions from two spots of the hall and one corridor.
  std::vector<GrayImage> frames;
  for (Vec3 at : {Vec3(-8, 1.5f, -4), Vec3(8, 1.5f, 4), Vec3(-40, 1.5f, 0)}) {
    for (float heading : {0.0f, 90.0f, 180.0f, 270.0f}) {
      frames.push_back(renderer_->RenderGrayFrame({at, Euler({10, heading, 0})}, k, {}, floor));
    }
  }
  for (size_t a = 0; a < frames.size(); ++a) {
    double spread = 0;
    for (uint8_t p : frames[a].pixels) spread += std::abs(static_cast<int>(p) - 128);
    // Starting at a + 1 compares each pair once: 12 * 11 / 2 = 66 pairs.
    for (size_t b = a + 1; b < frames.size(); ++b) {
      double difference = 0;
      for (size_t i = 0; i < frames[a].pixels.size(); ++i) difference += std::abs(static_cast<int>(frames[a].pixels[i]) - static_cast<int>(frames[b].pixels[i]));
      // The sum runs over 320 * 180 = 57,600 pixels, so it must exceed 691,200 for a mean above 12
      // gray levels.
      EXPECT_GT(difference / static_cast<double>(frames[a].pixels.size()), 12) << "views " << a << " and " << b;
    }
  }
}

}  // namespace
}  // namespace pel
