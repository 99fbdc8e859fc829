/*
 * Pins down how objects, components and the world behave over frames. Most tests build a small
 * tree, make changes, run frames and compare what happened with an exact sequence. Recorder
 * components write their lifecycle calls to a log shared with the fixture, which makes the order
 * of calls testable. Some effects are immediate, such as activation, while destruction and scene
 * loads wait for the frame, so many tests check both before and after a Run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "tests/support/Recorder.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

using test::EventLog;
using test::Recorder;
using ::testing::ElementsAre;

class GameObjectTest : public test::WorldTest {
 protected:
  // Shared ownership, because components keep the log and may still write to it while they are
  // being destroyed.
  std::shared_ptr<EventLog> log_ = std::make_shared<EventLog>();
};

TEST_F(GameObjectTest, LifecycleRunsInTheEngineOrder) {
  GameObject* go = GameObject::Create("A");
  go->AddComponent<Recorder>(log_, "a");
  // Awake and OnEnable run inside AddComponent, before any frame; Start waits for the first frame.
  EXPECT_THAT(*log_, ElementsAre("a.Awake", "a.OnEnable"));
  log_->clear();
  Run(2);
  EXPECT_THAT(*log_, ElementsAre("a.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"));
  log_->clear();
  go->SetActive(false);
  go->SetActive(true);
  // Destroy only marks the object. Nothing is logged until the next Run, where the object still
  // gets a full frame of updates before OnDisable and OnDestroy.
  GameObject::Destroy(go);
  EXPECT_THAT(*log_, ElementsAre("a.OnDisable", "a.OnEnable"));
  Run(1);
  EXPECT_THAT(*log_, ElementsAre("a.OnDisable", "a.OnEnable", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"));
}

TEST_F(GameObjectTest, ActivationPropagatesOncePerChange) {
  GameObject* parent = GameObject::Create("P");
  GameObject* child = GameObject::Create("C", &parent->transform());
  parent->SetActive(false);
  // The child is active itself but its parent is not, so Awake is held back until the parent is
  // activated.
  child->AddComponent<Recorder>(log_, "c");
  EXPECT_TRUE(log_->empty()) << "an inactive object's component is not awoken";
  EXPECT_FALSE(child->activeInHierarchy());
  parent->SetActive(true);
  // Repeating a state must add no second OnEnable; the same goes for the repeated deactivation
  // below.
  parent->SetActive(true);
  EXPECT_THAT(*log_, ElementsAre("c.Awake", "c.OnEnable"));
  parent->SetActive(false);
  parent->SetActive(false);
  EXPECT_THAT(*log_, ElementsAre("c.Awake", "c.OnEnable", "c.OnDisable"));
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  // From here the child's own flag is off, so activating the parent no longer reaches it and the
  // log stays at three entries.
  child->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(log_->size(), 3u) << "a child inactive itself stays asleep";
}

TEST_F(GameObjectTest, DisabledComponentGetsNoUpdates) {
  auto* rec = GameObject::Create("A")->AddComponent<Recorder>(log_, "a");
  // OnDisable comes at once, but Start has not run yet. It is kept for the first frame in which
  // the component is enabled, after the second OnEnable.
  rec->SetEnabled(false);
  Run(2);
  rec->SetEnabled(true);
  Run(1);
  EXPECT_THAT(*log_, ElementsAre("a.Awake", "a.OnEnable", "a.OnDisable", "a.OnEnable", "a.Start", "a.Update",
                                 "a.LateUpdate"));
}

// Plain data with no lifecycle methods, used to tell copies apart and as a type to search for.
class Counter : public Behaviour<Counter> {
 public:
  int value = 0;
};

TEST_F(GameObjectTest, InstantiateMakesIndependentCopies) {
  auto original = GameObject::CreateTemplate("Prop");
  original->AddComponent<Counter>()->value = 7;
  original->AddComponent<Recorder>(log_, "t");
  // An object made under a template belongs to it, so it too must be copied by Instantiate.
  GameObject* inner = GameObject::Create("Inner", &original->transform());
  inner->transform().SetLocalPosition({1, 2, 3});
  inner->SetTag("Shop");
  EXPECT_TRUE(log_->empty()) << "templates get no lifecycle calls";

  GameObject* parent = GameObject::Create("Parent");
  parent->transform().SetPosition({10, 0, 0});
  GameObject* a = GameObject::Instantiate(*original, &parent->transform());
  GameObject* b = GameObject::Instantiate(*original);
  EXPECT_EQ(a->name(), "Prop(Clone)");
  EXPECT_EQ(a->transform().parent(), &parent->transform());
  // One pair for each copy and none for the template. Both copies log as "t" because they carry
  // the template's recorder data.
  EXPECT_THAT(*log_, ElementsAre("t.Awake", "t.OnEnable", "t.Awake", "t.OnEnable"));

  // Changes one copy in a component and in a child's position; the other copy and the template
  // must keep 7 and (1, 2, 3).
  a->GetComponent<Counter>()->value = 1;
  Transform* aInner = a->transform().Find("Inner");
  ASSERT_NE(aInner, nullptr);
  aInner->SetLocalPosition({5, 5, 5});
  EXPECT_EQ(b->GetComponent<Counter>()->value, 7);
  EXPECT_EQ(original->GetComponent<Counter>()->value, 7);
  EXPECT_EQ(b->transform().Find("Inner")->localPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(b->transform().Find("Inner")->gameObject()->tag(), "Shop");
  EXPECT_EQ(original->transform().Find("Inner")->localPosition(), Vec3(1, 2, 3));
  // The parent stands at x = 10 and the copy at its origin, so local (5, 5, 5) is world (15, 5,
  // 5).
  EXPECT_EQ(aInner->position(), Vec3(15, 5, 5));
}

TEST_F(GameObjectTest, DestroyIsDeferredAndReferencesReadAsNone) {
  GameObject* go = GameObject::Create("Doomed");
  GameObject* child = GameObject::Create("Child", &go->transform());
  Ref<GameObject> ref(go);
  // This reference points to a component on the child, so it shows that destroying the parent
  // takes the whole subtree along.
  Ref<Counter> counter(child->AddComponent<Counter>());
  GameObject::Destroy(go);
  EXPECT_TRUE(ref);
  EXPECT_EQ(GameObject::Find("Doomed"), go) << "still there until the end of the frame";
  Run(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(counter);
  EXPECT_EQ(GameObject::Find("Doomed"), nullptr);

  GameObject* later = GameObject::Create("Later");
  Ref<GameObject> laterRef(later);
  GameObject::Destroy(later, 0.1);
  // Four frames make 0.08 s, short of the 0.1 s delay; the fifth reaches it and the object goes in
  // that same frame.
  Run(4, 0.02);
  EXPECT_TRUE(laterRef);
  Run(1, 0.02);
  EXPECT_FALSE(laterRef);
}

TEST_F(GameObjectTest, DestroyingAComponentLeavesTheObject) {
  GameObject* go = GameObject::Create("A");
  auto* rec = go->AddComponent<Recorder>(log_, "a");
  Ref<Recorder> ref(rec);
  GameObject::Destroy(rec);
  // The component still gets its Start and updates in this frame, since the removal comes at its
  // end.
  Run(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_THAT(*log_, ElementsAre("a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.OnDisable",
                                 "a.OnDestroy"));
}

/// Makes a child of its parent's parent when destroyed, and records what happens to it.
class Spawner : public Behaviour<Spawner> {
 public:
  explicit Spawner(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
  void OnDestroy() override {
    // In the test the parent is the root that is being destroyed, so the new object joins a tree
    // that is already dying.
    GameObject* late = GameObject::Create("Late", transform().parent());
    late->AddComponent<Recorder>(log_, "late");
    // Tries to escape the destruction by becoming a root; the test expects this to have no effect.
    transform().SetParent(nullptr);
  }
  std::shared_ptr<EventLog> log_;
};

TEST_F(GameObjectTest, ObjectsMadeOrMovedWhileTheirTreeIsDestroyedGoWithIt) {
  GameObject* root = GameObject::Create("Root");
  GameObject::Create("Child", &root->transform())->AddComponent<Spawner>(log_);
  Ref<GameObject> rootRef(root);
  GameObject::Destroy(root);
  // More than one frame, so that an object that had slipped out would have time to wake and log.
  Run(3);
  EXPECT_FALSE(rootRef);
  EXPECT_TRUE(log_->empty()) << "a child made under a dying tree is never awoken";
  EXPECT_EQ(GameObject::Find("Child"), nullptr) << "a dying child cannot leave its tree";
  // With no roots left, neither the late child nor the moved one survived.
  EXPECT_EQ(world().roots().size(), 0u);
}

TEST_F(GameObjectTest, InstantiatedCopiesAreAwakeAtTheirPose) {
  class PoseProbe : public Behaviour<PoseProbe> {
   public:
    // Keeps the position seen during Awake, so a copy that was posed only afterwards would be
    // caught.
    void Awake() override { seen = transform().position(); }
    Vec3 seen{0, 0, 0};
  };
  auto original = GameObject::CreateTemplate("Probe");
  original->AddComponent<PoseProbe>();
  GameObject* parent = GameObject::Create("Parent");
  parent->transform().SetPosition({1, 0, 0});
  // The pose given is in world space even with a parent: world x = 5 under a parent at x = 1 gives
  // local x = 4.
  GameObject* copy = GameObject::Instantiate(*original, Vec3(5, 6, 7), IdentityQuat(), &parent->transform());
  EXPECT_EQ(copy->GetComponent<PoseProbe>()->seen, Vec3(5, 6, 7));
  EXPECT_EQ(copy->transform().localPosition(), Vec3(4, 6, 7));
}

TEST_F(GameObjectTest, LossyScaleFollowsTheObjectsOwnAxes) {
  GameObject* parent = GameObject::Create("Parent");
  parent->transform().SetLocalScale({2, 1, 1});
  GameObject* child = GameObject::Create("Child", &parent->transform());
  // A quarter turn about z lays the child's y axis along the parent's x, which is scaled by 2. The
  // factor thus moves to y: (1, 2, 1).
  child->transform().SetLocalEulerAngles({0, 0, 90});
  EXPECT_NEAR(glm::distance(child->transform().lossyScale(), Vec3(1, 2, 1)), 0, 1e-5)
      << "the child's x axis lies along the parent's unscaled y";
}

TEST_F(GameObjectTest, FindSeesActiveObjectsOnlyAndFollowsPaths) {
  GameObject* canvas = GameObject::Create("Canvas");
  GameObject* ui = GameObject::Create("UI", &canvas->transform());
  GameObject* hidden = GameObject::Create("Hidden", &ui->transform());
  hidden->SetActive(false);
  hidden->AddComponent<Counter>();
  EXPECT_EQ(GameObject::Find("Canvas/UI"), ui);
  // A bare name matches at any depth, not only among the roots.
  EXPECT_EQ(GameObject::Find("UI"), ui);
  EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
  EXPECT_EQ(GameObject::Find("Canvas/UI/Hidden"), nullptr);
  EXPECT_EQ(canvas->transform().Find("UI/Hidden"), &hidden->transform()) << "a transform finds inactive children";
  EXPECT_EQ(GameObject::FindObjectOfType<Counter>(), nullptr);
  // Passing true includes inactive objects in the search; the default leaves them out.
  EXPECT_NE(GameObject::FindObjectOfType<Counter>(true), nullptr);
  EXPECT_EQ(canvas->GetComponentInChildren<Counter>(), nullptr);
  EXPECT_NE(canvas->GetComponentInChildren<Counter>(true), nullptr);
  EXPECT_EQ(ui->transform().GetChild(0), &hidden->transform());
  // An index past the last child gives null, while the inactive child above still counts as child
  // 0.
  EXPECT_EQ(ui->transform().GetChild(1), nullptr);
}

TEST_F(GameObjectTest, FindObjectsOfTypeFollowsEveryChangeOfTheTreeBetweenCalls) {
  // Looked up after every change: the answer is kept between calls, so a stale one shows here.
  auto names = [] {
    std::vector<std::string> out;
    for (Counter* c : GameObject::FindObjectsOfType<Counter>()) out.push_back(c->gameObject()->name());
    return out;
  };
  GameObject* a = GameObject::Create("A");
  a->AddComponent<Counter>();
  GameObject* b = GameObject::Create("B");
  EXPECT_THAT(names(), ElementsAre("A"));
  Counter* onB = b->AddComponent<Counter>();
  EXPECT_THAT(names(), ElementsAre("A", "B"));
  // Only the sibling order changes here, with no object added or removed, yet the kept answer must
  // be renewed.
  b->transform().SetAsFirstSibling();
  EXPECT_THAT(names(), ElementsAre("B", "A"));
  GameObject* c = GameObject::Create("C", &a->transform());
  c->AddComponent<Counter>();
  EXPECT_THAT(names(), ElementsAre("B", "A", "C"));
  // Moving C from A to B puts it right after B, ahead of A, as the walk now meets it there.
  c->transform().SetParent(&b->transform());
  EXPECT_THAT(names(), ElementsAre("B", "C", "A"));
  // Hides C as well, since it now sits under B.
  b->SetActive(false);
  EXPECT_THAT(names(), ElementsAre("A"));
  EXPECT_EQ(GameObject::FindObjectOfType<Counter>(true), onB);
  b->SetActive(true);
  GameObject::Destroy(onB);
  Run(1);
  EXPECT_THAT(names(), ElementsAre("C", "A"));
  GameObject::Destroy(a);
  Run(1);
  EXPECT_THAT(names(), ElementsAre("C"));
  // The copy is given no parent, so it becomes the last root and follows C, which is under B.
  GameObject::Instantiate(*c);
  EXPECT_THAT(names(), ElementsAre("C", "C(Clone)"));
}

TEST_F(GameObjectTest, TheListOfATypeIsMadeAgainOnlyWhenTheTreeChangesNotEveryFrame) {
  // Lookups of every frame (Camera::main) read this list: made again each frame, they would walk
  // every object of the scene every frame.
  static int tested = 0;
  auto wanted = [](Component* c) {
    ++tested;
    return dynamic_cast<Counter*>(c) != nullptr;
  };
  GameObject::Create("A")->AddComponent<Counter>();
  World& world = World::Get();
  ASSERT_EQ(world.ComponentsOfType(typeid(Counter), wanted).size(), 1u);
  Run(1);
  // Taken after the list was made and a frame has passed; three more frames and another lookup
  // must add nothing to it.
  const int made = tested;
  Run(3);
  EXPECT_EQ(world.ComponentsOfType(typeid(Counter), wanted).size(), 1u);
  EXPECT_EQ(tested, made) << "frames that change nothing keep the list";
  GameObject::Create("B")->AddComponent<Counter>();
  EXPECT_EQ(world.ComponentsOfType(typeid(Counter), wanted).size(), 2u);
  EXPECT_GT(tested, made);
}

TEST_F(GameObjectTest, SetParentKeepsOrDropsTheWorldPose) {
  GameObject* parent = GameObject::Create("P");
  parent->transform().SetPosition({0, 0, 10});
  parent->transform().SetLocalEulerAngles({0, 90, 0});
  GameObject* kept = GameObject::Create("Kept");
  kept->transform().SetPosition({1, 0, 0});
  // With true the world position stays at (1, 0, 0) and the local pose is worked out anew under
  // the turned parent.
  kept->transform().SetParent(&parent->transform(), true);
  EXPECT_NEAR(glm::distance(kept->transform().position(), Vec3(1, 0, 0)), 0, 1e-5);

  GameObject* moved = GameObject::Create("Moved");
  moved->transform().SetPosition({1, 0, 0});
  // With false the local (1, 0, 0) stays. The parent's turn makes it (0, 0, -1), and its position
  // adds 10 to z, giving (0, 0, 9).
  moved->transform().SetParent(&parent->transform(), false);
  EXPECT_NEAR(glm::distance(moved->transform().position(), Vec3(0, 0, 9)), 0, 1e-5) << "+x turned by 90 about y is -z";
  // Without a second argument the world pose is kept; dropping it would put the object back at (1,
  // 0, 0).
  moved->transform().SetParent(nullptr);
  EXPECT_EQ(moved->transform().parent(), nullptr);
  EXPECT_NEAR(glm::distance(moved->transform().position(), Vec3(0, 0, 9)), 0, 1e-5);
}

TEST_F(GameObjectTest, SceneLoadReplacesTheSceneAtTheNextFrameKeepingPersistentObjects) {
  world().RegisterScene(0, "Start", [] { GameObject::Create("StartThing"); });
  world().RegisterScene(1, "Map", [] { GameObject::Create("MapThing"); });
  world().LoadScene(0);
  // The first load also takes effect only in a frame, so one must run before the start scene's
  // object exists.
  Run(1);
  GameObject* keeper = GameObject::Create("Keeper");
  GameObject::DontDestroyOnLoad(keeper);
  world().LoadScene(1);
  EXPECT_NE(GameObject::Find("StartThing"), nullptr) << "loading does not wait, but takes effect next frame";
  Run(1);
  EXPECT_EQ(world().activeSceneIndex(), 1);
  EXPECT_EQ(world().activeSceneName(), "Map");
  EXPECT_EQ(GameObject::Find("StartThing"), nullptr);
  EXPECT_NE(GameObject::Find("MapThing"), nullptr);
  EXPECT_EQ(GameObject::Find("Keeper"), keeper);
}

// Logs each step of a frame that a component can see, from its updates and from two routines that
// wait at different points.
class FrameProbe : public Behaviour<FrameProbe> {
 public:
  explicit FrameProbe(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
  void Start() override {
    StartRoutine(Loop());
    StartRoutine(EndOfFrame());
  }
  void Update() override {
    log_->push_back("update");
    // Frame 2 is the one the test examines, after frame 1 has used up Start. The destruction and
    // the queued check are asked for in the same Update, so the log shows which of the two the
    // frame does first.
    if (World::Get().time().frameCount() == 2) {
      GameObject::Destroy(GameObject::Find("Victim"));
      // The lambda copies the shared pointer, so it needs no probe to be alive when the queue runs
      // it.
      World::Get().mainThreadQueue().Post([log = log_] {
        log->push_back(GameObject::Find("Victim") ? "queue:victim alive" : "queue:victim gone");
      });
    }
  }
  void LateUpdate() override { log_->push_back("late"); }
  Routine Loop() {
    for (;;) {
      co_await WaitNextFrame{};
      log_->push_back("routine");
    }
  }
  Routine EndOfFrame() {
    for (;;) {
      co_await WaitEndOfFrame{};
      log_->push_back("endOfFrame");
    }
  }
  std::shared_ptr<EventLog> log_;
};

// Its only job is to mark when deferred destruction happens within the frame.
class DestroyProbe : public Behaviour<DestroyProbe> {
 public:
  explicit DestroyProbe(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
  void OnDestroy() override { log_->push_back("destroy"); }
  std::shared_ptr<EventLog> log_;
};

TEST_F(GameObjectTest, OneFrameRunsItsStepsInTheDocumentedOrder) {
  GameObject::Create("Probe")->AddComponent<FrameProbe>(log_);
  GameObject::Create("Victim")->AddComponent<DestroyProbe>(log_);
  world().AddBeforeRenderHook(nullptr, [this] { log_->push_back("beforeRender"); });
  world().SetRenderer([this] { log_->push_back("render"); });
  world().AddFrameService([this] { log_->push_back("service"); });
  // The first frame runs Start and brings both routines to their waits. Its entries are cleared,
  // so that only an ordinary frame is compared.
  Run(1);
  log_->clear();
  Run(1);
  EXPECT_THAT(*log_, ElementsAre("update", "routine", "late", "beforeRender", "render", "endOfFrame", "destroy",
                                 "service", "queue:victim gone"));
}

}  // namespace
}  // namespace pel
