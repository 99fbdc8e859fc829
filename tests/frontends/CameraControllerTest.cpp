// Shop detection: a shop aimed at for 2 s is found, withdrawn after 8 s elsewhere.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "frontends/CameraController.h"
#include "tests/support/TestWorld.h"

namespace pel::test {
namespace {

// A sixteenth of a second is exact in binary, so 32 steps add up to exactly 2 s and 128 to exactly
// 8 s. The tests can therefore stop one frame short of a limit without rounding deciding the
// result.
constexpr double kStep = 0.0625;

class CameraControllerTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Both callbacks are static members of the controller and capture this fixture, so TearDown
    // has to clear them before the fixture goes.
    CameraController::foundStore = [this](GameObject& shop) { found_.push_back(shop.name()); };
    CameraController::storeLost = [this] { ++lost_; };
    GameObject* camera = GameObject::Create("ARContentCamera");
    camera->AddComponent<Camera>();
    camera->AddComponent<CameraController>();
    camera_ = &camera->transform();
    Shop("Near", Vec3(0, 0, 10));
    Shop("Far", Vec3(-21.5f, 0, 0));  // its front at 20.5
    // The pillar carries no "Shop" tag, so aiming at it gives a hit that must count as looking
    // elsewhere.
    GameObject::Create("Pillar", nullptr)->AddComponent<BoxCollider>()->size = Vec3(1);
    GameObject::Find("Pillar")->transform().SetPosition(Vec3(0, 0, -10));
  }
  void TearDown() override {
    CameraController::foundStore = nullptr;
    CameraController::storeLost = nullptr;
    WorldTest::TearDown();
  }
  static void Shop(const char* name, Vec3 at) {
    GameObject* shop = GameObject::Create(name);
    shop->SetTag("Shop");
    shop->AddComponent<BoxCollider>()->size = Vec3(2);
    shop->transform().SetPosition(at);
  }
  /// Faces `yaw` for `frames` frames of 1/16 s.
  void Look(float yaw, int frames) {
    camera_->SetRotation(Euler(0, yaw, 0));
    Run(frames, kStep);
  }
  // Yaws in degrees: 0 looks along +z at Near, 180 along -z at the pillar, 270 along -x at Far.
  // Nothing stands along +x, at 90.
  static constexpr float kNear = 0, kPillar = 180, kFar = 270, kNothing = 90;

  Transform* camera_ = nullptr;
  std::vector<std::string> found_;
  int lost_ = 0;
};

// The frame of the first hit only starts the clock, so n frames of aim span n - 1 steps: 33 frames
// are needed for 32 steps, or 2 s.
TEST_F(CameraControllerTest, AShopIsFoundAfterTwoSecondsOfAim) {
  Look(kNear, 32);  // 1.9375 s after the first hit
  Look(kNothing, 4);
  EXPECT_TRUE(found_.empty());
  Look(kNear, 33);  // 2 s
  EXPECT_EQ(found_, std::vector<std::string>{"Near"});
  Look(kNear, 40);
  EXPECT_EQ(found_.size(), 1u) << "reported once while aimed at";
}

TEST_F(CameraControllerTest, AFoundShopIsWithdrawnAfterEightSecondsElsewhere) {
  Look(kNear, 33);
  ASSERT_EQ(found_.size(), 1u);
  Look(kPillar, 128);  // 7.9375 s after the first frame away: another object is no shop
  EXPECT_EQ(lost_, 0);
  Look(kNear, 33);
  EXPECT_EQ(found_.size(), 2u) << "back at the same shop it is reported again after 2 s";
  EXPECT_EQ(lost_, 0);
  // The return to Near ended the earlier absence, so the full 8 s is due again: 129 frames span
  // 128 steps.
  Look(kNothing, 129);  // 8 s
  EXPECT_EQ(lost_, 1);
  Look(kNothing, 80);
  EXPECT_EQ(lost_, 1);
}

// The box is 2 wide and centred 21.5 away, so its face is half a unit out of range. Forty frames
// span 2.4375 s, so a missing report is due to distance, not to too short an aim.
TEST_F(CameraControllerTest, AShopBeyondTwentyUnitsIsNoHit) {
  Look(kFar, 40);
  EXPECT_TRUE(found_.empty());
}

}  // namespace
}  // namespace pel::test
