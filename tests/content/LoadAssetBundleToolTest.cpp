/*
 * Checks where LoadAssetBundleTool looks for bundles and what it builds from them. Tests put files
 * into the data folders of a temporary world, add the tool as a component and either call its
 * loaders directly or run a frame so that it starts by itself. Two tests use bundles made by the
 * build, so they also fail if those files are not produced.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "content/LoadAssetBundleTool.h"
#include "ui/UIMgr.h"
#include "ui/UIPanelMgr.h"
#include "ui/UITipsMgr.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

class LoadAssetBundleToolTest : public test::WorldTest {};

TEST_F(LoadAssetBundleToolTest, PackagedBundlesAreFoundWherePlatformsKeepThem) {
  auto* tool = GameObject::Create("Tool")->AddComponent<LoadAssetBundleTool>();
  const std::string data = world().application().dataPath();
  struct Case {
    RuntimePlatform platform;
    std::string folder;
  };
  for (const Case& c : {Case{RuntimePlatform::Android, "jar:file://" + data + "!/assets/AssetBundle/"},
                        Case{RuntimePlatform::WindowsEditor, data + "/AssetBundle/"},
                        Case{RuntimePlatform::LinuxPlayer, data + "/AssetBundle/"},
                        Case{RuntimePlatform::IPhonePlayer, ""}}) {
    // One tool serves every case, so the folder has to follow the current platform and cannot be
    // remembered from an earlier call. Android gets a jar URL into the package, the desktop
    // platforms a plain path, and iPhone an empty string.
    world().application().SetPlatform(c.platform);
    EXPECT_EQ(tool->PackagedBundleFolder(), c.folder) << PlatformName(c.platform);
  }
}

TEST_F(LoadAssetBundleToolTest, CheckingAnAirportMakesItsFolderAndRefusesPathTricks) {
  world().application().SetPlatform(RuntimePlatform::Android);
  auto* tool = GameObject::Create("Tool")->AddComponent<LoadAssetBundleTool>();
  tool->SetPath();
  const std::string folder = world().application().persistentDataPath() + "/AssetBundle/";
  EXPECT_EQ(tool->_localPath, "file://" + folder);
  // The answer is false because no map file is there yet, but the call still creates the airport's
  // folder, which the write below relies on.
  EXPECT_FALSE(tool->GetMapDataModleByAirPortCode("SHA"));
  EXPECT_TRUE(std::filesystem::is_directory(folder + "SHA"));
  // One byte is enough, since the check asks whether the file exists and not whether it is a valid
  // bundle.
  std::ofstream(folder + "SHA/armap.pelorin") << "x";
  EXPECT_TRUE(tool->CheckExistsFile("SHA", "armap.pelorin"));
  for (const char* bad : {"..", "../SHA", "a/b", ""}) EXPECT_FALSE(tool->CheckExistsFile(bad, "x")) << bad;
  // "a/b" must be refused before any folder is made; otherwise a stray "a" would be left here.
  EXPECT_FALSE(std::filesystem::exists(folder + "a"));
}

TEST_F(LoadAssetBundleToolTest, TheUIRootComesFromThePackagedBundleOnItsFirstRun) {
  std::filesystem::create_directories(world().application().dataPath() + "/AssetBundle");
  // The bundle must be in place before the tool's first frame, because the tool loads the UI on
  // its own and no loader is called here.
  std::filesystem::copy_file(PELORIN_UI_BUNDLE, world().application().dataPath() + "/AssetBundle/ui.pelorin");
  GameObject::Create("Tool")->AddComponent<LoadAssetBundleTool>();
  Run(1);
  UIMgr* ui = UIMgr::Instance();
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(ui->m_UIPanelMgr && ui->m_UITipsMgr);
  EXPECT_NE(GameObject::Find("Canvas/UI/UIPanelMgr/LoadSliderPanel"), nullptr) << "the loading panel is shown";
}

TEST_F(LoadAssetBundleToolTest, ThePackagedFloorShippedWithTheBuildLoads) {
  const std::string shipped = std::string(PELORIN_DATA_DIR) + "/AssetBundle/sha_10000053_39/armap.pelorin";
  ASSERT_TRUE(std::filesystem::is_regular_file(shipped)) << "the build ships " << shipped;
  const std::string folder = world().application().dataPath() + "/AssetBundle/sha_10000053_39";
  std::filesystem::create_directories(folder);
  // The shipped floor is copied into this world's data folder under the same folder name, where
  // LoadGround looks for it. The map is returned at once and already stands in the scene, with no
  // frame run in between.
  std::filesystem::copy_file(shipped, folder + "/armap.pelorin");
  GameObject* map = GameObject::Create("Tool")->AddComponent<LoadAssetBundleTool>()->LoadGround();
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->inScene());
  EXPECT_NE(map->transform().Find("Planes"), nullptr);
  EXPECT_TRUE(std::filesystem::is_regular_file(std::string(PELORIN_DATA_DIR) + "/StreamingAssets/Video/loadvideo.mp4"))
      << "the loading screen's video ships too";
}

TEST_F(LoadAssetBundleToolTest, MissingBundlesGiveNothing) {
  auto* tool = GameObject::Create("Tool")->AddComponent<LoadAssetBundleTool>();
  // This world's data folder holds no bundles, so every loader has to answer with null rather than
  // crash or hand back an empty object.
  EXPECT_EQ(tool->LoadUI(), nullptr);
  EXPECT_EQ(tool->LoadGround(), nullptr);
  EXPECT_EQ(tool->LoadUISprite("icon"), nullptr);
  EXPECT_EQ(tool->LoadUIPrefab("card"), nullptr);
  EXPECT_EQ(tool->LoadMaterial("glow"), nullptr);
}

}  // namespace
}  // namespace pel
