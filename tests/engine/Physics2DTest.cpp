/*
 * Checks 2D physics in canvas units: speed, contact and sensor callbacks, colliders that are
 * switched off, and bodies on UI rectangles. Gravity is zero, so bodies move only by the velocity
 * or impulse a test gives them. A Recorder on an object notes each callback and can change the
 * scene from inside it, which tests that such changes wait for the step to finish.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

/// Records what touched its object; optionally destroys or stops the other side.
class Recorder : public Behaviour<Recorder>, public ContactListener2D {
 public:
  std::vector<std::string> hits;
  bool destroyOther = false;
  bool stopSelf = false;
  void OnCollisionEnter2D(const Contact2D& other) override { Record("hit " + other.tag, other); }
  void OnTriggerEnter2D(const Contact2D& other) override { Record("enter " + other.tag, other); }

 private:
  // A hit reads as kind, tag and name, such as "hit Circle Wall". The destroying and stopping
  // below run while the physics step is still reporting contacts.
  void Record(const std::string& what, const Contact2D& other) {
    hits.push_back(what + " " + other.gameObject->name());
    if (destroyOther) GameObject::Destroy(other.gameObject);
    if (stopSelf) {
      auto* body = GetComponent<Rigidbody2D>();
      body->SetBodyType(RigidbodyType2D::Kinematic);
      body->SetVelocity({0, 0});
    }
  }
};

class Physics2DTest : public test::WorldTest {
 protected:
  void SetUp() override {
    test::WorldTest::SetUp();
    Physics2D::Get().SetGravity({0, 0});
  }
  // The box is 40 units on each side, so two such bodies in line touch when their centres are 40
  // apart.
  GameObject* Body(const std::string& name, Vec2 at, RigidbodyType2D type, const std::string& tag = "Untagged") {
    GameObject* o = GameObject::Create(name);
    o->SetTag(tag);
    o->transform().SetPosition({at.x, at.y, 0});
    o->AddComponent<Rigidbody2D>()->bodyType = type;
    o->AddComponent<BoxCollider2D>()->size = {40, 40};
    return o;
  }
  static float X(GameObject* o) { return o->transform().position().x; }
};

TEST_F(Physics2DTest, ABodyMovesAtItsSpeedInCanvasUnitsEvenAtOneThousandPerSecond) {
  GameObject* packet = Body("Packet", {0, 0}, RigidbodyType2D::Dynamic);
  Run(1);
  packet->GetComponent<Rigidbody2D>()->SetVelocity({1000, 0});
  // Fifty frames add up to one second, so the body covers 20 units a frame and the tolerance of 25
  // is little more than one step.
  Run(50);
  EXPECT_NEAR(X(packet), 1000, 25) << "the solver's per-step clamp would hold it near 100 units a step";
}

TEST_F(Physics2DTest, SensorsAndContactsNameTheOtherSideAndChangesInThemApplyAfterTheStep) {
  // The catcher has a sensor but no rigid body, so the packet's body alone has to bring about the
  // callback.
  GameObject* catcher = GameObject::Create("Catcher");
  auto* sensor = catcher->AddComponent<BoxCollider2D>();
  sensor->isTrigger = true;
  sensor->size = {200, 40};
  auto* seen = catcher->AddComponent<Recorder>();
  seen->destroyOther = true;
  GameObject* packet = Body("Packet", {0, 300}, RigidbodyType2D::Dynamic, "RedPackage");
  GameObject* wall = Body("Wall", {600, 0}, RigidbodyType2D::Static, "Circle");
  GameObject* knife = Body("Knife", {300, 0}, RigidbodyType2D::Dynamic, "Knife");
  auto* knifeSeen = knife->AddComponent<Recorder>();
  knifeSeen->stopSelf = true;
  Run(1);
  // The packet starts 300 above and overlaps the sensor once the centres are 40 apart, after about
  // 260 units. That is well within the 60 frames, and a second entry would show up in the hits.
  packet->GetComponent<Rigidbody2D>()->SetVelocity({0, -1000});
  knife->GetComponent<Rigidbody2D>()->AddImpulse({5, 0});
  Run(60);
  EXPECT_EQ(seen->hits, std::vector<std::string>{"enter RedPackage Packet"});
  EXPECT_EQ(knifeSeen->hits, std::vector<std::string>{"hit Circle Wall"});
  // Both boxes are 40 wide, so the knife meets the wall with its centre at 560.
  EXPECT_NEAR(X(knife), 600 - 40, 15) << "stopped where it touched";
  EXPECT_TRUE(wall);
}

TEST_F(Physics2DTest, ADisabledColliderAndAnInactiveBodyTouchNothing) {
  GameObject* a = Body("A", {0, 0}, RigidbodyType2D::Dynamic);
  auto* seen = a->AddComponent<Recorder>();
  GameObject* b = Body("B", {200, 0}, RigidbodyType2D::Static);
  b->GetComponent<BoxCollider2D>()->SetEnabled(false);
  GameObject* c = Body("C", {400, 0}, RigidbodyType2D::Static);
  c->SetActive(false);
  Run(1);
  a->GetComponent<Rigidbody2D>()->SetVelocity({500, 0});
  // Had they been solid, B would have stopped the body near 160 and C near 360. Ending beyond 500
  // shows that it passed both.
  Run(60);
  EXPECT_TRUE(seen->hits.empty());
  EXPECT_GT(X(a), 500);
}

TEST_F(Physics2DTest, UIBodiesFollowTheirRectanglesAndAChildTurnsWithItsParent) {
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<RectTransform>();
  // With the reference size equal to the screen, one canvas unit is one pixel, so the offsets
  // below can be compared directly.
  canvas->AddComponent<Canvas>()->referenceResolution = Canvas::screenSize();
  GameObject* disc = GameObject::Create("Disc", &canvas->transform());
  disc->AddComponent<RectTransform>()->sizeDelta = {200, 200};
  GameObject* knife = GameObject::Create("Knife", &disc->transform());
  auto* rect = knife->AddComponent<RectTransform>();
  rect->anchoredPosition = {0, -150};
  const Vec2 centre = disc->GetComponent<RectTransform>()->pivotScreenPoint();
  // A quarter turn anticlockwise carries the knife from 150 below the centre to 150 right of it,
  // though its anchoredPosition hasn't changed.
  disc->transform().SetLocalEulerAngles({0, 0, 90});
  EXPECT_NEAR(rect->pivotScreenPoint().x - centre.x, 150, 0.01);
  EXPECT_NEAR(rect->pivotScreenPoint().y - centre.y, 0, 0.01);
  EXPECT_NEAR(rect->screenAngle(), 90, 0.01);

  knife->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Dynamic;
  knife->AddComponent<BoxCollider2D>();
  Run(1);
  // Velocity is in screen directions. Along the turned parent's own up axis the knife would go
  // left, from 150 to 50, instead of rising by 100.
  knife->GetComponent<Rigidbody2D>()->SetVelocity({0, 100});
  Run(50);
  EXPECT_NEAR(rect->pivotScreenPoint().y - centre.y, 100, 3) << "moved up the screen, not along the turned parent";
  EXPECT_NEAR(rect->pivotScreenPoint().x - centre.x, 150, 1);
}

}  // namespace
}  // namespace pel
