#include "apps/desktop/SceneObjects.h"

#include <gtest/gtest.h>

#include "core/GlobalDataTools.h"
#include "engine/physics/Collider.h"
#include "props/DaoShiController.h"
#include "tests/support/TestWorld.h"

namespace pel::desktop {
namespace {

class SceneObjectsTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    map_ = GameObject::Create("Ground");
    GlobalDataTools::Instance().modleMapMgr = Ref<GameObject>(map_);
    desk_ = Item("问询台");
    chest_ = Item("宝箱");
    GameObject::Create("Root", &chest_->transform());
    // A prop's visible part may carry the item's name as well.
    Tappable("宝箱", *chest_)->AddComponent<DaoShiController>()->propName = "宝箱";
    // A ticket stand: its own box, a ring of dropped copies, the hidden ticket they copy.
    stand_ = Item("领券中心");
    Tappable("TicketStand", *stand_);
    GameObject* ring = GameObject::Create("Root", &stand_->transform());
    GameObject* hidden = Tappable("TicketController", *stand_);
    hidden->SetActive(false);
    older_ = Tappable("TicketController(Clone)", *ring);
    newer_ = Tappable("TicketController(Clone)", *ring);
    // The guide is in no list: its behaviour names it.
    GameObject* guide = GameObject::Create("导览员", &map_->transform());
    GameObject::Create("Figure", &guide->transform())->AddComponent<DaoShiController>()->propName = "导览员";
  }

  GameObject* Item(const std::string& name) {
    GameObject* holder = GameObject::Create(name, &map_->transform());
    GlobalDataTools::Instance().propList.push_back(ItemData{"", name, "", Ref<GameObject>(holder)});
    return holder;
  }
  static GameObject* Tappable(const std::string& name, GameObject& parent) {
    GameObject* object = GameObject::Create(name, &parent.transform());
    object->AddComponent<BoxCollider>();
    return object;
  }

  GameObject* map_ = nullptr;
  GameObject* desk_ = nullptr;
  GameObject* chest_ = nullptr;
  GameObject* stand_ = nullptr;
  GameObject* older_ = nullptr;
  GameObject* newer_ = nullptr;
};

TEST_F(SceneObjectsTest, NamesAContentItemByItsSceneNameOrAnObjectByItsOwn) {
  EXPECT_EQ(FindNamed(world(), " 问询台 ").object, desk_);
  EXPECT_EQ(FindNamed(world(), "宝箱").object, chest_);
  EXPECT_EQ(FindNamed(world(), "导览员").object->name(), "导览员");
  EXPECT_EQ(FindNamed(world(), "宝箱/Root").object, chest_->transform().GetChild(0)->gameObject());
  // Tickets come and go under one name: the newest shown one.
  NamedObject ticket = FindNamed(world(), "TicketController(Clone)");
  EXPECT_EQ(ticket.object, newer_);
  EXPECT_EQ(ticket.item, stand_);
  newer_->SetActive(false);
  EXPECT_EQ(FindNamed(world(), "TicketController(Clone)").object, older_);
  // A tap on the stand as a whole lands on its newest shown ticket.
  EXPECT_EQ(TapTarget(FindNamed(world(), "领券中心")), older_);
}

TEST_F(SceneObjectsTest, UnknownAmbiguousAndNotYetMadeNames) {
  struct Case {
    const char* name;
    const char* error;
  };
  for (const Case& c : {
           Case{"领卷中心", "no item or object named \"领卷中心\"; close: \"领券中心\""},
           Case{"ticketcontroller", "no item or object named \"ticketcontroller\"; close: \"TicketController\", \"TicketController(Clone)\""},
           Case{"Lamp", "no item or object named \"Lamp\"; the content items are \"宝箱\", \"导览员\", \"问询台\", \"领券中心\""},
           Case{"Root", "\"Root\" names objects in 2 places (\"宝箱\" and \"领券中心\"); name one as \"ITEM/Root\""},
       }) {
    const NamedObject named = FindNamed(world(), c.name);
    EXPECT_EQ(named.object, nullptr) << c.name;
    EXPECT_EQ(named.error, c.error);
  }
  // A copy not made yet of an object that is there is waited for.
  GameObject::Destroy(older_);
  GameObject::Destroy(newer_);
  Run(1);
  const NamedObject copy = FindNamed(world(), "TicketController(Clone)");
  EXPECT_TRUE(copy.pending);
  EXPECT_EQ(copy.error, "");
  EXPECT_EQ(TapTarget(FindNamed(world(), "领券中心"))->name(), "TicketStand");
}

}  // namespace
}  // namespace pel::desktop
