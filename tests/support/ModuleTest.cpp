/*
 * Stands up a running map module for tests and gives them content items, cached prop templates and
 * a routine runner. SetUp writes the settings, builds the UI world and the controller, copies the
 * floor out of the sample bundle and starts ModleMapMgr on that copy. Tests then fill
 * SceneListItem records, plant models with CacheProp and drive loading with RunToEnd.
 */
#include "tests/support/ModuleTest.h"

#include "core/GlobalDataTools.h"
#include "core/PelorinSettings.h"
#include "engine/assets/AssetBundle.h"
#include "engine/physics/Collider.h"
#include "tests/support/Loopback.h"

namespace pel::test {

// The refused address goes into the settings before the base class builds its world, so requests
// to debugServerUrl fail at once.
void ModuleTest::SetUp() {
  PelorinSettings settings;
  settings.debugServerUrl = RefusedBase();
  PelorinSettings::Set(settings);
  UIRootTest::SetUp();
  game_ = GameObject::Create("GameMgr")->AddComponent<GameMgr>();
  auto bundle = AssetBundle::LoadFromFile(std::string(PELORIN_CONTENT_DIR) + "/maps/SHA_F2.pelorin");
  ASSERT_TRUE(bundle);
  std::shared_ptr<GameObject> ground = bundle->LoadAsset("Ground");
  ASSERT_TRUE(ground);
  GameObject* root = GameObject::Instantiate(*ground);
  // The copy in the scene is already made, and false leaves what was loaded from the bundle in
  // place for it.
  bundle->Unload(false);
  GlobalDataTools::Instance().modleMapMgr = Ref<GameObject>(root);
  map_ = root->AddComponent<ModleMapMgr>();
  map_->Init();
  Run(1, kFrame);
}

void ModuleTest::TearDown() {
  PelorinSettings::Set(PelorinSettings{});
  UIRootTest::TearDown();
}

SceneListItem ModuleTest::Item(const std::string& type, const std::string& desc, Vec3 position, Vec3 angles) {
  SceneListItem item;
  SceneInfo& s = item.sceneInfo;
  s.sceneType = type;
  s.sceneDesc = desc;
  s.positionX = position.x;
  s.positionY = position.y;
  s.positionZ = position.z;
  s.angleX = angles.x;
  s.angleY = angles.y;
  s.angleZ = angles.z;
  s.sizeX = s.sizeY = s.sizeZ = 1;
  s.picture = "http://pictures/" + desc + ".png";
  s.coverPic = "http://covers/" + desc + ".png";
  return item;
}

// Calls add up: two calls leave two props entries, and an empty list still adds one.
void ModuleTest::AddModels(SceneListItem& item, const std::vector<std::string>& urls) {
  PropsItem props;
  for (const std::string& url : urls) props.threeDList.push_back({"model", url});
  item.propsList.push_back(props);
}

std::shared_ptr<GameObject> ModuleTest::CacheProp(const std::string& url, const std::string& tag, const std::string& name) {
  std::shared_ptr<GameObject> prop = GameObject::CreateTemplate(name);
  prop->SetTag(tag);
  auto* volume = prop->AddComponent<BoxCollider>();
  volume->isTrigger = true;
  volume->size = {6, 6, 6};
  GameObject* body = GameObject::Create(name, &prop->transform());
  body->transform().SetLocalPosition({0, 1.2f, 0});
  body->AddComponent<BoxCollider>();
  // A later call with the same url replaces this template.
  GlobalDataTools::Instance().modleDic[url] = prop;
  return prop;
}

void ModuleTest::RunToEnd(Routine routine, double seconds) {
  RoutineHandle handle = game_->StartRoutine(std::move(routine));
  // The loop is bounded, so a stuck routine fails the assertion below instead of hanging the run.
  for (double t = 0; t < seconds && handle.IsRunning(); t += kFrame) Run(1, kFrame);
  ASSERT_FALSE(handle.IsRunning()) << "the routine did not end within " << seconds << " s";
}

}  // namespace pel::test
