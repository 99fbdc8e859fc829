#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

class CameraTest : public test::WorldTest {};

TEST_F(CameraTest, ConvertsBetweenWorldViewportAndScreen) {
  GameObject* go = GameObject::Create("Cam");
  go->transform().SetPosition({1, 2, 3});
  go->transform().SetLocalEulerAngles({0, 90, 0});  // looking along +x
  auto* cam = go->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), nullptr) << "the main camera is tagged MainCamera";
  go->SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), cam);

  Vec3 ahead = cam->WorldToViewportPoint({11, 2, 3});
  EXPECT_NEAR(ahead.x, 0.5f, 1e-5);
  EXPECT_NEAR(ahead.y, 0.5f, 1e-5);
  EXPECT_NEAR(ahead.z, 10, 1e-4) << "z is the distance in front of the camera";
  EXPECT_GT(cam->WorldToViewportPoint({11, 3, 3}).y, 0.5f) << "y up";
  EXPECT_LT(cam->WorldToViewportPoint({11, 2, 4}).x, 0.5f) << "+z is to the left when facing +x";

  for (Vec3 screen : {Vec3(100, 200, 5), Vec3(1000, 2000, 40), Vec3(540, 1170, 1)}) {
    Vec3 world = cam->ScreenToWorldPoint(screen);
    Vec3 back = cam->WorldToScreenPoint(world);
    EXPECT_NEAR(glm::distance(back, screen), 0, 2e-2);
  }
  Ray ray = cam->ScreenPointToRay({540, 1170});
  EXPECT_NEAR(glm::distance(ray.direction, Vec3(1, 0, 0)), 0, 1e-5);
  EXPECT_NEAR(ray.origin.x, 1 + cam->nearClipPlane, 1e-4);
}

}  // namespace
}  // namespace pel
