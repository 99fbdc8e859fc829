/*
 * Scene items are pushed through `InitProps` and `InitNavigationTarget`, and the tests then read
 * back the objects, components and registry entries that result. A placed prop is an outer
 * instance carrying the pose and the AreaController, with the model's own body as its first child;
 * a behaviour, if the body's tag has one, sits on that body. The fixture registers a counting
 * behaviour for two tags before each test and collects log lines, so the tests can tell which data
 * reached the behaviour and which was refused.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/GlobalDataTools.h"
#include "engine/core/Debug.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "navigation/IsNavigationTarget.h"
#include "props/AreaController.h"
#include "props/PropControllerBase.h"
#include "props/PropTags.h"
#include "tests/support/ModuleTest.h"

namespace pel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// A prop behaviour that counts its Init calls.
class StandInProp : public PropControllerBase {
 public:
  int inits = 0;
  void Init() override { ++inits; }
  std::shared_ptr<Component> Clone() const override { return std::make_shared<StandInProp>(*this); }
};

// Holds the two pieces of state the tests share: the tag registrations made in SetUp and the log
// lines gathered while a test runs. Both are undone in TearDown, before the base fixture takes the
// world down.
class PlacementTest : public test::ModuleTest {
 protected:
  void SetUp() override {
    test::ModuleTest::SetUp();
    for (const char* tag : {"Treasure", "DrawLine"}) {
      PropTag initialiser;
      // The behaviour goes on `child`, the tagged body, and not on the outer instance; the tests
      // look for it through Body() for that reason.
      initialiser.attach = [](GameObject&, GameObject& child, const SceneListItem&) -> PropControllerBase* {
        return child.AddComponent<StandInProp>();
      };
      // True for "Treasure" and false for "DrawLine", which gives the coupon tests one tag of each
      // kind.
      initialiser.takesCoupons = std::string(tag) != "DrawLine";
      PropTags::Register(tag, std::move(initialiser));
    }
    // The listener captures `this`, so it must be removed before the fixture is destroyed; a later
    // log line would otherwise write to a dead `log_`.
    logId_ = Debug::AddListener([this](const std::string& line, const std::string&, LogType) { log_.push_back(line); });
  }
  void TearDown() override {
    Debug::RemoveListener(logId_);
    PropTags::Register("Treasure", {});
    PropTags::Register("DrawLine", {});
    test::ModuleTest::TearDown();
  }
  /// Places `item`'s models and returns the instance placed at `index` under "PropsRoot".
  GameObject& Place(const SceneListItem& item, int index = 0) {
    // InitProps is run to its end before the children are read. `index` counts over everything
    // placed so far in the test, so the second item with one model is found at 1.
    RunToEnd(game_->InitProps(item));
    Transform* placed = PropsRoot().GetChild(index);
    if (!placed) {
      // ADD_FAILURE records the failure but does not leave the function, and there is no object to
      // return a reference to, hence the abort.
      ADD_FAILURE() << "nothing placed at " << index;
      std::abort();
    }
    return *placed->gameObject();
  }
  // Expects an instance with at least one child; a missing child would be dereferenced.
  static GameObject& Body(GameObject& instance) { return *instance.transform().GetChild(0)->gameObject(); }
  /// A moving body of `tag` at `position`.
  GameObject* Walker(const std::string& tag, Vec3 position) {
    GameObject* walker = GameObject::Create("Walker");
    walker->SetTag(tag);
    walker->AddComponent<Rigidbody>();
    walker->AddComponent<SphereCollider>()->radius = 0.3f;
    walker->transform().SetPosition(position);
    return walker;
  }
  static void AddCoupons(SceneListItem& item, const std::vector<std::string>& ids) {
    for (const std::string& id : ids) item.resourceList.push_back(ResourceItem{{}, id, "coupon"});
  }

  int logId_ = 0;
  std::vector<std::string> log_;
};

TEST_F(PlacementTest, TwoPropsEntriesWithOneAndTwoModelsPlaceThreeInstancesWithOnePose) {
  for (const char* name : {"First", "Second", "Third"}) CacheProp(std::string("mem://") + name, "Untagged", name);
  // The title has an ideographic space in front and an ASCII space behind. Both must be gone from
  // the object's name and from the registry entry.
  SceneListItem item = Item("props", "\u3000宝箱 ", {3, 0.5f, 5}, {0, 90, 10});
  // Only the X size is changed, so the expected scale of (2, 1, 1) also shows that the axes are
  // not mixed up.
  item.sceneInfo.sizeX = 2;
  AddModels(item, {"mem://First"});
  AddModels(item, {"mem://Second", "mem://Third"});
  Place(item);
  ASSERT_EQ(PropsRoot().childCount(), 3);
  std::vector<std::string> bodies;
  for (int i = 0; i < 3; ++i) {
    Transform& t = *PropsRoot().GetChild(i);
    bodies.push_back(Body(*t.gameObject()).name());
    EXPECT_EQ(t.gameObject()->name(), "宝箱");
    EXPECT_NEAR(glm::distance(t.localPosition(), Vec3(3, 0.5f, 5)), 0, 1e-5);
    EXPECT_NEAR(glm::distance(t.localScale(), Vec3(2, 1, 1)), 0, 1e-5);
    // A quaternion and its negation are the same rotation, so the dot product may be 1 or -1; the
    // absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(t.localRotation(), Euler(0, 90, 10))), 1, 1e-5);
    EXPECT_NE(t.gameObject()->GetComponent<AreaController>(), nullptr);
  }
  EXPECT_THAT(bodies, ElementsAre("First", "Second", "Third"));
  // The registry gets one entry per instance, not per item, in placing order. Its target is the
  // outer instance, not the body.
  const auto& list = GlobalDataTools::Instance().propList;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2].ImageName, "宝箱");
  EXPECT_EQ(list[2].imageUrl, item.sceneInfo.picture);
  EXPECT_EQ(list[2].targetObj.Get(), PropsRoot().GetChild(2)->gameObject());
}

TEST_F(PlacementTest, ATaggedPropGetsTheItemsDataItsPictureAndItsDecimalCoupons) {
  CacheProp("mem://chest", "Treasure", "Chest");
  SceneListItem item = Item("props", " 宝箱\u00a0");
  item.sceneInfo.arSceneId = 202;
  item.sceneInfo.num = 2;
  AddModels(item, {"mem://chest"});
  // Two ids are decimal numbers and two are not: "12ab" has trailing letters and "" has no digits.
  // The behaviour should receive 1002 and 1003 in order, and each of the other two should cost one
  // log line.
  AddCoupons(item, {"1002", "12ab", "", "1003"});
  item.resourceList.front().resourceType = "coupon";
  auto* prop = Body(Place(item)).GetComponent<StandInProp>();
  ASSERT_NE(prop, nullptr);
  EXPECT_EQ(prop->inits, 1);
  EXPECT_EQ(prop->propIcon, item.sceneInfo.picture) << "the picture replaces the cover";
  EXPECT_EQ(prop->propName, "宝箱");
  EXPECT_EQ(prop->sceneId, 202);
  EXPECT_EQ(prop->couponCount, 2);
  EXPECT_EQ(prop->relationValueType, "coupon");
  EXPECT_THAT(prop->couponList, ElementsAre(1002, 1003));
  int faults = 0;
  // Adds 1 for each line that mentions "resourceId", so unrelated log lines do not disturb the
  // count.
  for (const std::string& line : log_) faults += line.find("resourceId") != std::string::npos;
  EXPECT_EQ(faults, 2) << "one line per coupon left out";
  EXPECT_THAT(log_, testing::Contains(AllOf(HasSubstr("宝箱"), HasSubstr("\"12ab\""))));
}

TEST_F(PlacementTest, DrawLinePropsTakeNoCouponsAndUnknownTagsNoBehaviour) {
  CacheProp("mem://zone", "DrawLine", "Zone");
  CacheProp("mem://plain", "Decoration", "Plant");
  SceneListItem zone = Item("props", "涂鸦区");
  AddModels(zone, {"mem://zone"});
  // The coupon id is valid, so an empty list on the behaviour can only come from the tag's
  // `takesCoupons` being false.
  AddCoupons(zone, {"7"});
  SceneListItem plain = Item("props", "绿植");
  AddModels(plain, {"mem://plain"});
  auto* drawing = Body(Place(zone)).GetComponent<StandInProp>();
  ASSERT_NE(drawing, nullptr);
  EXPECT_TRUE(drawing->couponList.empty());
  EXPECT_EQ(drawing->relationValueType, "");
  // The zone already occupies index 0. "Decoration" has no registered behaviour, yet the prop
  // still gets its trigger area and its registry entry.
  GameObject& placed = Place(plain, 1);
  EXPECT_EQ(Body(placed).GetComponent<PropControllerBase>(), nullptr);
  EXPECT_NE(placed.GetComponent<AreaController>(), nullptr);
  EXPECT_EQ(GlobalDataTools::Instance().propList.size(), 2u);
}

TEST_F(PlacementTest, TheUsersProxyWakesAPropInItsVolumeAndOtherBodiesChangeNothing) {
  std::shared_ptr<GameObject> chest = CacheProp("mem://chest", "Treasure", "Chest");
  // Switched off in the cached model before placing, so the placed body starts asleep and its
  // waking can be put down to the user.
  chest->transform().GetChild(0)->gameObject()->SetActive(false);
  CacheProp("mem://plain", "Decoration", "Plant");
  SceneListItem item = Item("props", "宝箱", {10, 0, 0});
  AddModels(item, {"mem://chest"});
  SceneListItem plain = Item("props", "绿植", {-10, 0, 0});
  AddModels(plain, {"mem://plain"});
  GameObject& body = Body(Place(item));
  GameObject& plant = Body(Place(plain, 1));
  // Stands exactly on the chest from the start, so only its tag can keep the chest asleep.
  GameObject* stranger = Walker("Untagged", {10, 0, 0});
  Run(2, kFrame);
  EXPECT_FALSE(body.activeSelf()) << "an untagged body wakes nothing";
  // Starts at the origin, 10 units from each prop. After every move two frames run before the
  // result is read.
  GameObject* user = Walker(AreaController::kPlayerTag, {0, 0, 0});
  Run(2, kFrame);
  EXPECT_FALSE(body.activeSelf());
  user->transform().SetPosition({10, 0, 1});
  Run(2, kFrame);
  EXPECT_TRUE(body.activeSelf());
  stranger->transform().SetPosition({50, 0, 0});
  Run(2, kFrame);
  EXPECT_TRUE(body.activeSelf()) << "an untagged body leaving changes nothing";
  user->transform().SetPosition({0, 0, 0});
  Run(2, kFrame);
  EXPECT_FALSE(body.activeSelf());
  // The user has not been near the plant yet, so it keeps the active state it was placed with.
  EXPECT_TRUE(plant.activeSelf());
  // Walks into the plant's volume and out again; leaving is what switches it off.
  user->transform().SetPosition({-10, 0, 0});
  Run(2, kFrame);
  user->transform().SetPosition({0, 0, 0});
  Run(2, kFrame);
  EXPECT_FALSE(plant.activeSelf()) << "without a behaviour the first child is switched off on leaving";

  user->transform().SetPosition({10, 0, 0});
  Run(2, kFrame);
  ASSERT_TRUE(body.activeSelf());
  // Off and on again with no frame in between, while the user still stands on the chest. The sleep
  // must therefore happen within the SetActive call, and no trigger has had the chance to wake the
  // prop again.
  GlobalDataTools::Instance().modleMapMgr->SetActive(false);
  GlobalDataTools::Instance().modleMapMgr->SetActive(true);
  EXPECT_FALSE(body.activeSelf()) << "hiding the content puts the props to sleep";
  EXPECT_FALSE(PropsRoot().GetChild(0)->gameObject()->GetComponent<AreaController>()->m_player);
}

TEST_F(PlacementTest, ADestinationIsPlacedUnderTheTargetsWithItsMarkerHidden) {
  game_->navigationTargetTemplate = GameObject::CreateTemplate("Destination");
  game_->navigationTargetTemplate->AddComponent<IsNavigationTarget>();
  // The template's first child plays the visible marker, which placing is expected to switch off
  // in the copy.
  GameObject::Create("Marker", &game_->navigationTargetTemplate->transform());
  SceneListItem gate = Item("target", " A12 登机口 ", {12, 0, 30});
  // Called directly, without RunToEnd, so the destination must be complete when the call returns.
  game_->InitNavigationTarget(gate);
  ASSERT_EQ(map_->navigationTargetRoot->transform().childCount(), 1);
  GameObject& placed = *map_->navigationTargetRoot->transform().GetChild(0)->gameObject();
  EXPECT_EQ(placed.name(), "A12 登机口");
  auto* marker = placed.GetComponent<IsNavigationTarget>();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->navigationCategory, NavigationCategory::Locations);
  EXPECT_EQ(marker->propName, "A12 登机口");
  EXPECT_EQ(marker->propIcon, gate.sceneInfo.picture);
  EXPECT_FALSE(placed.transform().GetChild(0)->gameObject()->activeSelf());
  // The category list must point at the placed copy and not at the template, which carries the
  // same component.
  const NavigationTargets::TargetList* locations = NavigationTargets::Find(NavigationCategory::Locations);
  ASSERT_NE(locations, nullptr);
  ASSERT_EQ(locations->size(), 1u);
  EXPECT_EQ((*locations)[0].Get(), &placed);
  ASSERT_EQ(GlobalDataTools::Instance().targetList.size(), 1u);
  EXPECT_EQ(GlobalDataTools::Instance().targetList[0].ImageName, "A12 登机口");
}

TEST_F(PlacementTest, TheFloorRootFindsItsSubRootsAndMakesThePlanesWalkable) {
  for (const auto& root : {map_->navigationTargetRoot, map_->advertiseRoot, map_->propsRoot, map_->groundRoot,
                           map_->videoRoot, map_->fxShaderRoot, map_->storeTitleRoot, map_->gifRoot}) {
    EXPECT_TRUE(root);
  }
  Transform& planes = map_->groundRoot->transform();
  // Without at least one plane the loop below would pass without checking anything.
  ASSERT_GT(planes.childCount(), 0);
  // The planes are switched off, yet the active mesh must still have routes over the floor.
  for (int i = 0; i < planes.childCount(); ++i) EXPECT_FALSE(planes.GetChild(i)->gameObject()->activeSelf());
  std::shared_ptr<NavMesh> mesh = NavMesh::Active();
  ASSERT_TRUE(mesh);
  std::vector<Vec3> route;
  // Both queries start at the same point, so the NoRoute answer below comes from the goal and not
  // from a start that is off the mesh.
  EXPECT_EQ(mesh->FindPath({0, 0, -9}, {6, 0, 26}, route), NavPathStatus::Ok) << "entrance to the gate area";
  EXPECT_EQ(mesh->FindPath({0, 0, -9}, {0, 0, -30}, route), NavPathStatus::NoRoute) << "behind the shops";
}

}  // namespace
}  // namespace pel
