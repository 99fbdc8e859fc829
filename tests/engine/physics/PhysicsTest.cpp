/*
 * Checks trigger events, raycasts and pointer presses in a running world. Recorders on the objects
 * append what they hear to one shared log, and Heard reduces it to enter and exit entries in the
 * order they came. Bodies are moved by setting their transforms, and the change of overlap is
 * reported by the next frame; deactivating a body is reported at once. The raycast tests query the
 * physics directly and run no frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "tests/support/Recorder.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

using test::Recorder;
using ::testing::ElementsAre;

class PhysicsTest : public test::WorldTest {
 protected:
  /// An area trigger at the origin whose object records what it hears.
  GameObject* MakeArea(float radius) {
    GameObject* area = GameObject::Create("Area");
    area->SetTag("Area");
    area->AddComponent<SphereCollider>()->radius = radius;
    area->GetComponent<SphereCollider>()->isTrigger = true;
    area->AddComponent<Recorder>(log_, "area");
    return area;
  }
  /// A moving body (the user's proxy) with a box collider.
  GameObject* MakeBody(const std::string& tag, Vec3 at) {
    GameObject* body = GameObject::Create("Body");
    body->SetTag(tag);
    body->transform().SetPosition(at);
    body->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    // The Rigidbody is what makes overlaps count: two trigger volumes without one do not report
    // each other.
    body->AddComponent<Rigidbody>();
    return body;
  }
  std::vector<std::string> Heard() {
    std::vector<std::string> out;
    for (auto& e : *log_) {
      // The recorders log other events too, such as OnMouseDown, which would upset the exact lists
      // compared below.
      if (e.find("Enter") != std::string::npos || e.find("Exit") != std::string::npos) out.push_back(e);
    }
    return out;
  }
  std::shared_ptr<test::EventLog> log_ = std::make_shared<test::EventLog>();
};

TEST_F(PhysicsTest, BodiesEnterAndLeaveTriggerVolumesWithTheirTag) {
  MakeArea(2);
  GameObject* body = MakeBody("Player", {5, 0, 0});
  Run(1);
  EXPECT_TRUE(Heard().empty());
  // The near face is at 2.2 - 0.25 = 1.95, so the box overlaps the sphere of radius 2 although its
  // centre is outside.
  body->transform().SetPosition({2.2f, 0, 0});  // the box's face is within the radius
  // Two frames but one Enter: staying inside does not repeat the event.
  Run(2);
  EXPECT_THAT(Heard(), ElementsAre("area.Enter:Player"));
  body->transform().SetPosition({0, 0, 4});
  Run(1);
  EXPECT_THAT(Heard(), ElementsAre("area.Enter:Player", "area.Exit:Player"));
}

TEST_F(PhysicsTest, DeactivatingABodyLeavesEveryVolume) {
  MakeArea(2);
  GameObject* body = MakeBody("Player", {0, 0, 0});
  Run(1);
  body->SetActive(false);
  // No frame runs between SetActive and this check, so the exit must be raised by the deactivation
  // itself.
  EXPECT_THAT(Heard(), ElementsAre("area.Enter:Player", "area.Exit:Player"));
  body->SetActive(true);
  Run(1);
  EXPECT_THAT(Heard(), ElementsAre("area.Enter:Player", "area.Exit:Player", "area.Enter:Player"));
}

TEST_F(PhysicsTest, StaticVolumesWithoutABodyDoNotReportEachOther) {
  MakeArea(2);
  GameObject* other = GameObject::Create("Other");
  // Both spheres sit at the origin and overlap, so the silence comes from the lack of a body and
  // not from distance.
  other->AddComponent<SphereCollider>()->isTrigger = true;
  Run(2);
  EXPECT_TRUE(Heard().empty());
}

TEST_F(PhysicsTest, AVolumeFarLargerThanTheFloorsOthersStillReportsABody) {
  // Small volumes over a 60 m square set the size of the broad phase's cells; the hall-wide
  // volume and the one far off the square must still be met.
  for (int i = 0; i < 400; ++i) {
    GameObject* small = GameObject::Create("Small");
    // A grid of 20 by 20 at 3 m spacing, from -30 to 27 on both axes.
    small->transform().SetPosition({static_cast<float>(i % 20) * 3 - 30, 0, static_cast<float>(i / 20) * 3 - 30});
    small->AddComponent<SphereCollider>()->isTrigger = true;
  }
  GameObject* hall = MakeArea(100);
  hall->SetTag("Hall");
  GameObject* far = MakeArea(1);
  far->transform().SetPosition({500, 0, 500});
  GameObject* body = MakeBody("Player", {1.5f, 0, 1.5f});
  Run(1);
  EXPECT_THAT(Heard(), ElementsAre("area.Enter:Player"));
  body->transform().SetPosition({500, 0, 500});
  Run(1);
  // Both large and far volumes log as "area". The exit is the hall's, since the body is now about
  // 707 m from its centre and the radius is 100; the second enter is that of the far volume.
  EXPECT_THAT(Heard(), ElementsAre("area.Enter:Player", "area.Exit:Player", "area.Enter:Player"));
}

TEST_F(PhysicsTest, EventsOfOneStepFollowTheOrderTheVolumesWereEnabledIn) {
  // Enabled east to west, so their order along the floor is the reverse of it.
  for (float x : {3.0f, 1.0f, -1.0f}) {
    GameObject* area = MakeArea(2.5f);
    area->transform().SetPosition({x, 0, 0});
    area->GetComponent<Recorder>()->label_ = "area" + std::to_string(static_cast<int>(x));
  }
  GameObject* body = MakeBody("Player", {0, 0, 9});
  Run(1);
  // From x = 1 the centres at 3, 1 and -1 are 2, 0 and 2 away, all within 2.5, so one step enters
  // all three and only their order is left to test.
  body->transform().SetPosition({1, 0, 0});
  Run(1);
  body->transform().SetPosition({1, 0, 9});
  Run(1);
  EXPECT_THAT(Heard(), ElementsAre("area3.Enter:Player", "area1.Enter:Player", "area-1.Enter:Player",
                                   "area3.Exit:Player", "area1.Exit:Player", "area-1.Exit:Player"));
}

TEST_F(PhysicsTest, RaycastReturnsTheNearestHitWithinTheLengthLimit) {
  GameObject* nearBox = GameObject::Create("Near");
  nearBox->transform().SetPosition({0, 0, 5});
  nearBox->AddComponent<BoxCollider>();
  GameObject* farBall = GameObject::Create("Far");
  farBall->transform().SetPosition({0, 0, 10});
  farBall->AddComponent<SphereCollider>()->radius = 1;

  RaycastHit hit;
  // The direction has length 2, yet the distance comes out as 4.5 and not 2.25: it is measured in
  // world units along the ray, whatever the vector's length. The default box is 1 wide, so its
  // face lies at 5 - 0.5.
  ASSERT_TRUE(world().physics().Raycast({0, 0, 0}, {0, 0, 2}, hit, 100));
  EXPECT_EQ(hit.gameObject, nearBox);
  EXPECT_FLOAT_EQ(hit.distance, 4.5f);
  EXPECT_NEAR(glm::distance(hit.point, Vec3(0, 0, 4.5f)), 0, 1e-5);

  EXPECT_FALSE(world().physics().Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.4f)) << "the box face is 4.5 away";
  // A hit exactly at the limit still counts.
  EXPECT_TRUE(world().physics().Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.5f));
  EXPECT_FALSE(world().physics().Raycast({0, 0, 0}, {0, 0, -1}, hit, 100));

  nearBox->SetActive(false);
  // The deactivated box is ignored without a frame in between, and the ball is met at 10 - 1 = 9.
  ASSERT_TRUE(world().physics().Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.gameObject, farBall);
  EXPECT_FLOAT_EQ(hit.distance, 9.0f);
}

TEST_F(PhysicsTest, ARayFromInsideAVolumeGoesThroughItToWhatLiesWithin) {
  for (bool sphere : {false, true}) {
    // Both shapes reach 6 from the origin, so the ray starts inside. Hitting the far wall would
    // give 6, while the prop's near face is at 3 - 0.5 = 2.5.
    GameObject* area = GameObject::Create("Area");
    if (sphere) {
      area->AddComponent<SphereCollider>()->radius = 6;
    } else {
      area->AddComponent<BoxCollider>()->size = {12, 12, 12};
    }
    area->GetComponent<Collider>()->isTrigger = true;
    GameObject* prop = GameObject::Create("Prop", &area->transform());
    prop->transform().SetLocalPosition({0, 0, 3});
    prop->AddComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(world().physics().Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.gameObject, prop) << (sphere ? "sphere" : "box");
    EXPECT_FLOAT_EQ(hit.distance, 2.5f);
    // This also deactivates the prop, a child of the area, which would otherwise stand in the way
    // of the next round's ray.
    area->SetActive(false);
  }
}

TEST_F(PhysicsTest, PointerDownReachesTheObjectUnderTheMainCameraRay) {
  GameObject* cameraObject = GameObject::Create("Camera");
  cameraObject->SetTag("MainCamera");
  cameraObject->AddComponent<Camera>();
  GameObject* chest = GameObject::Create("Chest");
  chest->transform().SetPosition({0, 0, 3});
  chest->AddComponent<BoxCollider>();
  chest->AddComponent<Recorder>(log_, "chest");
  Input& input = world().input();
  input.TouchDown(0, {10, 10});  // a corner of the screen: misses the chest
  Run(1);
  // The finger has to be lifted, and a frame run, so that the next touch is a new press.
  input.TouchUp(0, {10, 10});
  Run(1);
  input.TouchDown(0, {540, 1170});  // the centre of the 1080 x 2340 screen
  Run(1);
  // Exactly one entry shows both that the centre touch hit and that the corner touch did not.
  EXPECT_EQ(std::count(log_->begin(), log_->end(), "chest.OnMouseDown"), 1);
}

}  // namespace
}  // namespace pel
