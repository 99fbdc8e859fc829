/*
 * Presses each launcher button and checks the static map ids it leaves and the scene it opens. The
 * launcher is kept across scene loads, since one object serves all the cases.
 */
#include <gtest/gtest.h>

#include "core/GlobalValues.h"
#include "core/MainController.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

class MainControllerTest : public test::WorldTest {};

TEST_F(MainControllerTest, EachButtonSetsItsIdsAndOpensItsScene) {
  for (int scene = 1; scene <= 3; ++scene) world().RegisterScene(scene, "Scene" + std::to_string(scene), [] {});
  auto* launcher = GameObject::Create("Launcher")->AddComponent<MainController>();
  GameObject::DontDestroyOnLoad(launcher->gameObject());
  struct Case {
    void (MainController::*button)();
    int mapId, poiId, scene;
  };
  GlobalValues::MapID = 1;
  GlobalValues::PoiID = 2;
  // EnterThreeScene comes first because it leaves the ids alone, and 1 and 2 are still there to
  // prove it.
  for (const Case& c : {Case{&MainController::EnterThreeScene, 1, 2, 3}, Case{&MainController::EnterOneScene, 78, 19, 1},
                        Case{&MainController::EnterTwoScene, 78, 19, 2}, Case{&MainController::EnterForthScene, 88, 41, 1}}) {
    (launcher->*c.button)();
    Run(1);
    EXPECT_EQ(GlobalValues::MapID, c.mapId);
    EXPECT_EQ(GlobalValues::PoiID, c.poiId);
    EXPECT_EQ(world().activeSceneIndex(), c.scene);
  }
  // The ids are static and outlive this test, so they are set again for later ones.
  GlobalValues::MapID = 163;
  GlobalValues::PoiID = 109;
}

}  // namespace
}  // namespace pel
