// A floor that changes every frame (bodies move, volumes grow, objects come and go, bodies are
// added and removed), checked frame by frame against every pair worked out the slow way.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

/// Which objects are inside this one's volumes, or this one inside theirs, as the events say.
class InsideTracker : public Behaviour<InsideTracker> {
 public:
  // The log is borrowed, not owned: the fixture hands the same vector to each tracker it makes, so
  // the vector has to outlive the objects.
  explicit InsideTracker(std::vector<std::string>* log) : log_(log) {}
  void OnTriggerEnter(Collider& other) override { Note(other, +1, ".Enter:"); }
  void OnTriggerExit(Collider& other) override { Note(other, -1, ".Exit:"); }
  // Events are not told to an inactive object, so what it knew is void.
  void OnDisable() override { inside.clear(); }

  // Keyed by the other object's tag. Things get one collider and a tag that is not reused, so a
  // count other than 1 means a doubled or unmatched event.
  std::map<std::string, int> inside;

 private:
  // Enter takes a name from 0 to 1, and Exit takes it back to 0 and drops it. A stray Exit leaves
  // -1 and a repeated Enter leaves 2; both stay in the map, where ExpectEventsMatch finds them.
  void Note(Collider& other, int change, const char* what) {
    const std::string& name = other.gameObject()->tag();
    if ((inside[name] += change) == 0) inside.erase(name);
    log_->push_back(gameObject()->tag() + what + name);
  }
  std::vector<std::string>* log_;
};

class TriggerScenarioTest : public test::WorldTest {
 protected:
  void SetUp() override {
    test::WorldTest::SetUp();
    // Groups come before things because MakeThing picks parents from them. Groups 0 and 3 carry a
    // body and are stretched 1.5 times along x; groups 1, 3 and 5 are also tilted about z.
    for (int i = 0; i < 6; ++i) {
      GameObject* group = GameObject::Create("Group");
      group->transform().SetPosition({Along(), 0, Along()});
      group->transform().SetEulerAngles({0, Angle(), i % 2 ? Angle() : 0});
      group->transform().SetLocalScale(Vec3(i % 3 ? 1.0f : 1.5f, 1, 0.8f));
      if (i % 3 == 0) group->AddComponent<Rigidbody>();
      groups_.push_back(group);
    }
    for (int i = 0; i < 70; ++i) MakeThing();
  }

  float Along() { return std::uniform_real_distribution<float>(-12, 12)(rng_); }
  float Angle() { return std::uniform_real_distribution<float>(-180, 180)(rng_); }
  float Size() { return std::uniform_real_distribution<float>(0.3f, 3)(rng_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  // The list must not be empty: size() - 1 would wrap round to a huge upper bound.
  template <class T>
  T& Pick(std::vector<T>& list) {
    return list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(rng_)];
  }

  void MakeThing() {
    Transform* parent = Chance(0.5) ? &Pick(groups_)->transform() : nullptr;
    GameObject* thing = GameObject::Create("Thing", parent);
    // The number only grows, so a replacement made by Change never takes the tag of the object it
    // replaces, and old events cannot pass for new ones.
    thing->SetTag("o" + std::to_string(made_++));
    thing->transform().SetPosition({Along(), Along() / 6, Along()});
    thing->transform().SetEulerAngles({Angle(), Angle(), 0});
    Collider* collider = nullptr;
    if (Chance(0.5)) {
      auto* box = thing->AddComponent<BoxCollider>();
      box->size = {Size(), Size(), Size()};
      collider = box;
    } else {
      collider = thing->AddComponent<SphereCollider>();
      static_cast<SphereCollider*>(collider)->radius = Size() / 2;
    }
    collider->isTrigger = Chance(0.4);
    if (Chance(0.2)) thing->AddComponent<Rigidbody>();
    thing->AddComponent<InsideTracker>(&log_);
    things_.push_back(thing);
  }

  /// One random change to the floor, between frames.
  void Change() {
    GameObject* thing = Pick(things_);
    auto* collider = thing->GetComponent<Collider>();
    // Values 0 to 7 each select one kind of change; 8 to 11 fall to the default, so a third of the
    // draws simply move the thing.
    switch (std::uniform_int_distribution<int>(0, 11)(rng_)) {
      case 0: thing->SetActive(!thing->activeSelf()); break;
      case 1: collider->SetEnabled(!collider->enabled()); break;
      case 2: collider->isTrigger = !collider->isTrigger; break;
      case 3:
        if (auto* body = thing->GetComponent<Rigidbody>()) {
          GameObject::Destroy(body);
        } else {
          thing->AddComponent<Rigidbody>();
        }
        break;
      case 4:
        // One of the two casts succeeds, as MakeThing adds either a sphere or a box. A sphere is
        // resized, while a box is shifted off its object's centre by -0.7 to 2.
        if (auto* sphere = dynamic_cast<SphereCollider*>(collider)) sphere->radius = Size() / 2;
        if (auto* box = dynamic_cast<BoxCollider*>(collider)) box->center = {Size() - 1, 0, 0};
        break;
      case 5: Pick(groups_)->transform().SetEulerAngles({0, Angle(), 0}); break;
      // Moving under group 0 or 3, or out from it, can also change whether the thing has a body
      // above it.
      case 6: thing->transform().SetParent(Chance(0.5) ? &Pick(groups_)->transform() : nullptr); break;
      case 7:
        GameObject::Destroy(thing);
        // The thing leaves the list at once, so Expected() no longer names it and its neighbours
        // must have heard Exit by the end of the frame. MakeThing then restores the count to 70.
        std::erase(things_, thing);
        MakeThing();
        break;
      default: thing->transform().SetPosition({Along(), Along() / 6, Along()}); break;
    }
  }

  static bool HasBody(const Collider& c) { return c.gameObject()->GetComponentInParent<Rigidbody>() != nullptr; }

  /// For every live object, the objects whose volumes touch its own so that the pair reports.
  std::map<std::string, std::set<std::string>> Expected() {
    std::map<std::string, std::set<std::string>> expected;
    std::vector<Collider*> live;
    for (GameObject* thing : things_) {
      if (thing->activeInHierarchy() && thing->GetComponent<Collider>()->isActiveAndEnabled()) {
        live.push_back(thing->GetComponent<Collider>());
      }
    }
    // Visits each pair in both orders, so both objects get the other in their sets, just as both
    // should hear the event.
    for (Collider* a : live) {
      for (Collider* b : live) {
        // A pair reports when at least one side is a trigger and at least one has a body, its own
        // or a parent's.
        if (a == b || (!a->isTrigger && !b->isTrigger) || (!HasBody(*a) && !HasBody(*b))) continue;
        if (Overlaps(a->worldShape(), b->worldShape())) expected[a->gameObject()->tag()].insert(b->gameObject()->tag());
      }
    }
    return expected;
  }

  // Taken by value because operator[] adds an empty set for a thing that touches nothing. Inactive
  // things are skipped, but one with a disabled collider is still checked and must know of nobody.
  void ExpectEventsMatch(std::map<std::string, std::set<std::string>> expected, int frame) {
    for (GameObject* thing : things_) {
      if (!thing->activeInHierarchy()) continue;
      std::set<std::string> heard;
      for (auto& [name, count] : thing->GetComponent<InsideTracker>()->inside) {
        EXPECT_EQ(count, 1) << thing->tag() << " with " << name << " in frame " << frame;
        heard.insert(name);
      }
      ASSERT_EQ(heard, expected[thing->tag()]) << thing->tag() << " in frame " << frame;
    }
  }

  // A fixed seed repeats the same run of changes, so a failing frame can be reached again.
  std::mt19937 rng_{11};
  std::vector<GameObject*> groups_;
  std::vector<GameObject*> things_;
  std::vector<std::string> log_;
  int made_ = 0;
};

TEST_F(TriggerScenarioTest, EventsFollowTheVolumesThroughEveryKindOfChange) {
  for (int frame = 0; frame < 400; ++frame) {
    for (int k = 0; k < 6; ++k) Change();
    // Worked out before the frame: a body destroyed in it still counts in its step.
    auto expected = Expected();
    Run(1);
    ExpectEventsMatch(expected, frame);
  }
  // Guards against passing because hardly anything ever touched.
  EXPECT_GT(log_.size(), 500u) << "the floor should be busy enough to tell";
}

}  // namespace
}  // namespace pel
