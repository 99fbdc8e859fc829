// The AR scene chosen once the content is placed: by platform, or the set scene in desktop test
// mode.
#include <gtest/gtest.h>

#include "core/GameMgr.h"
#include "engine/ar/SimulatedARDevice.h"
#include "frontends/SelectScene.h"
#include "tests/support/TestWorld.h"

namespace pel::test {
namespace {

// Relies on the static check being unset, so that the device registered with the world is asked
// instead. Support leads to scene 1 and its absence to scene 2.
TEST(SelectSceneTest, WithoutAnInjectedCheckTheMakerEnginesDeviceDecides) {
  const std::filesystem::path dir = MakeTempDir("pelorin-select-scene");
  for (bool supported : {true, false}) {
    World world(TempSettings(dir, RuntimePlatform::Android));
    for (int index : {0, 1, 2}) world.RegisterScene(index, "scene" + std::to_string(index), [] {});
    SimulatedARDeviceOptions options;
    options.arEngineSupported = supported;
    // Declared after the world, the phone is destroyed before it. The explicit Shutdown ends the
    // world while the phone its registry points to is still alive.
    SimulatedARDevice phone(world, [] { return ARPose{}; }, options);
    ARDevices::Of(world).engine = &phone;
    GameObject::Create("SelectScene")->AddComponent<SelectScene>()->EnterScene();
    world.Tick(0.02);
    EXPECT_EQ(world.activeSceneIndex(), supported ? 1 : 2);
    world.Shutdown();
  }
  std::filesystem::remove_all(dir);
}

// The desktop test setting outranks the platform: Android with the maker engine gives scene 1, but
// scene 7 once the setting is on.
TEST(SelectSceneTest, TheSceneGoesByPlatformOrTheDesktopTestSetting) {
  struct Case {
    const char* name;
    RuntimePlatform platform;
    bool desktopTest;
    bool makerEngine;
    int scene;
  };
  const std::filesystem::path dir = MakeTempDir("pelorin-select-scene");
  for (const Case& c : {Case{"iPhone", RuntimePlatform::IPhonePlayer, false, false, 2},
                        Case{"Android with the maker engine", RuntimePlatform::Android, false, true, 1},
                        Case{"Android without it", RuntimePlatform::Android, false, false, 2},
                        Case{"desktop test mode on Android", RuntimePlatform::Android, true, true, 7},
                        Case{"desktop test mode on Linux", RuntimePlatform::LinuxPlayer, true, false, 7},
                        Case{"another platform", RuntimePlatform::LinuxPlayer, false, false, 0}}) {
    SCOPED_TRACE(c.name);
    World world(TempSettings(dir, c.platform));
    for (int index : {0, 1, 2, 4, 7}) world.RegisterScene(index, "scene" + std::to_string(index), [] {});
    // Starting from scene 0 gives the last case its meaning: a result of 0 shows that no AR scene
    // was entered.
    world.LoadScene(0);
    world.Tick(0.02);
    GameObject* holder = GameObject::Create("GameMgr");
    holder->AddComponent<GameMgr>()->runAtWindow = c.desktopTest;
    holder->SetActive(false);  // its start-up is not under test
    SelectScene::arEngineAvailable = [&c] { return c.makerEngine; };
    auto* select = GameObject::Create("SelectScene")->AddComponent<SelectScene>();
    // Set in every case, also where desktop test mode is off, so those cases show that the value
    // is then ignored.
    select->sceneIndex = 7;
    select->EnterScene();
    world.Tick(0.02);
    EXPECT_EQ(world.activeSceneIndex(), c.scene);
    world.Shutdown();
  }
  // The check is static and its lambda refers to a loop variable that no longer exists. Left in
  // place, it would also decide for the test that expects no injected check.
  SelectScene::arEngineAvailable = nullptr;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pel::test
