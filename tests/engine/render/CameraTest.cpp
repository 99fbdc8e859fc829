/*
 * Checks the camera's conversions between world, viewport, screen and rays against values worked
 * out by hand. The perspective, pinhole and orthographic cases each project known points and then
 * cast a ray back the other way. Tests that depend on particular pixels set the screen size before
 * converting, since the aspect and the pixel scale follow from it.
 */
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

  // The third component is the depth in front of the camera; without it a screen point would be a
  // whole ray and could not be turned back into one world point.
  for (Vec3 screen : {Vec3(100, 200, 5), Vec3(1000, 2000, 40), Vec3(540, 1170, 1)}) {
    Vec3 world = cam->ScreenToWorldPoint(screen);
    Vec3 back = cam->WorldToScreenPoint(world);
    EXPECT_NEAR(glm::distance(back, screen), 0, 2e-2);
  }
  // Half of a 1080 x 2340 screen, so the ray runs straight ahead, starting on the near plane
  // rather than at the camera.
  Ray ray = cam->ScreenPointToRay({540, 1170});
  EXPECT_NEAR(glm::distance(ray.direction, Vec3(1, 0, 0)), 0, 1e-5);
  EXPECT_NEAR(ray.origin.x, 1 + cam->nearClipPlane, 1e-4);
}

TEST_F(CameraTest, IntrinsicsPlacePointsWhereThePinholeSays) {
  world().input().SetScreenSize(1280, 720);
  GameObject* go = GameObject::Create("Cam");
  auto* cam = go->AddComponent<Camera>();
  CameraIntrinsics k;
  // The principal point is off the centre (640, 360) and fx differs from fy, so a mix-up of axes
  // or an assumed centre shows.
  k.fx = 900, k.fy = 950, k.cx = 620, k.cy = 380, k.nearClip = 0.1f, k.farClip = 50;
  cam->SetIntrinsics(k);
  EXPECT_EQ(cam->nearClipPlane, 0.1f);
  for (Vec3 p : {Vec3(0, 0, 5), Vec3(1, 0.5f, 4), Vec3(-2, -1, 10)}) {
    Vec3 screen = cam->WorldToScreenPoint(p);
    EXPECT_NEAR(screen.x, k.cx + k.fx * p.x / p.z, 1e-2) << "pixels from the left";
    // For (1, 0.5, 4): x is 620 + 900 / 4 = 845, and y from the top is 380 - 950 / 8 = 261.25.
    // Screen y counts from the bottom, hence the 720 minus.
    EXPECT_NEAR(720 - screen.y, k.cy - k.fy * p.y / p.z, 1e-2) << "pixels from the top";
    EXPECT_NEAR(screen.z, p.z, 1e-3);
  }
  Ray ray = cam->ScreenPointToRay({k.cx, 720 - k.cy});
  EXPECT_NEAR(glm::distance(ray.direction, Vec3(0, 0, 1)), 0, 1e-4) << "the principal point looks straight ahead";
  EXPECT_EQ(Portrait(k).width, 720);
  EXPECT_EQ(Portrait(k).fx, 950);
}

TEST_F(CameraTest, AnOrthographicCameraSeesOrthographicSizeUpAndDownAtAnyDistance) {
  world().input().SetScreenSize(400, 200);
  auto* cam = GameObject::Create("Cam")->AddComponent<Camera>();
  cam->orthographic = true;
  // The size is half the visible height. With an aspect of 400 / 200 = 2, half the width is 7.2.
  cam->orthographicSize = 3.6f;
  for (float z : {1.0f, 50.0f}) {
    EXPECT_NEAR(cam->WorldToViewportPoint({0, 3.6f, z}).y, 1, 1e-5) << "the top edge at " << z << " m";
    EXPECT_NEAR(cam->WorldToViewportPoint({7.2f, 0, z}).x, 1, 1e-5) << "the width follows the aspect";
  }
  Ray ray = cam->ViewportPointToRay({1, 1});
  EXPECT_NEAR(glm::distance(ray.direction, Vec3(0, 0, 1)), 0, 1e-5) << "rays run parallel";
  EXPECT_NEAR(ray.origin.y, 3.6f, 1e-4);
}

}  // namespace
}  // namespace pel
