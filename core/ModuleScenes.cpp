#include "core/ModuleScenes.h"

#include "content/LoadAssetBundleTool.h"
#include "core/GameMgr.h"
#include "engine/ar/ARPoseDriver.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/UILayoutAssets.h"
#include "frontends/AREngineVPASControllerForMapId.h"
#include "frontends/ARFoundationVPASControllerForMapId.h"
#include "frontends/CameraController.h"
#include "frontends/SelectScene.h"
#include "minigames/ActivityMgr.h"
#include "minigames/MiniGameController.h"
#include "navigation/IsNavigationTarget.h"
#include "positioning/engine/TalvoARVPASController.h"
#include "props/AreaController.h"
#include "ui/UIPanelMgr.h"
#include "ui/UIRedPackagePanel.h"

namespace pel {
namespace {

void RegisterBehaviours() {
  MiniGameController::Register();
  UIPanelMgr::RegisterPanel("ActivityPanel", [](GameObject& child) -> UIPanelBase* {
    return child.AddComponent<ActivityMgr>();
  });
  UIPanelMgr::RegisterPanel("UIRedPackagePanel", [](GameObject& child) -> UIPanelBase* {
    return child.AddComponent<UIRedPackagePanel>();
  });
}

std::shared_ptr<GameObject> UIRootTemplate() {
  RegisterUILayoutAssets();
  auto bundle = AssetBundle::LoadFromPackagedPath(LoadAssetBundleTool::PackagedBundleFolder() + "ui.pelorin");
  std::shared_ptr<GameObject> root = bundle ? bundle->LoadAsset("uimgr") : nullptr;
  if (bundle) bundle->Unload(false);
  return root;
}

/// A destination: a 1 m box volume marking where a route ends, with its marker as first child.
std::shared_ptr<GameObject> NavigationTargetTemplate() {
  std::shared_ptr<GameObject> target = GameObject::CreateTemplate("NavigationTarget");
  auto* volume = target->AddComponent<BoxCollider>();
  volume->isTrigger = true;
  target->AddComponent<IsNavigationTarget>();
  GameObject::Create("Marker", &target->transform());
  return target;
}

void BuildMainScene(const ModuleStart& start) {
  RegisterBehaviours();
  GameObject* holder = GameObject::Create("GameMgr");
  holder->SetActive(false);
  auto* game = holder->AddComponent<GameMgr>();
  game->runAtWindow = start.runAtWindow;
  game->testData = start.testData;
  game->airPortCode = start.airPortCode;
  game->floor = start.floor;
  game->uiRootTemplate = UIRootTemplate();
  game->navigationTargetTemplate = NavigationTargetTemplate();
  game->commentSprites = {Sprite::FromTexture(BuiltinTexture("Textures/Comment0")),
                          Sprite::FromTexture(BuiltinTexture("Textures/Comment1"))};
  holder->SetActive(true);
  GameObject::Create("SelectScene")->AddComponent<SelectScene>();
}

/// The content camera, which positioning moves and taps go through, and the facade.
Camera* BuildContentCamera() {
  GameObject* camera = GameObject::Create("ARContentCamera");
  camera->SetTag("MainCamera");
  camera->AddComponent<CameraController>();
  GameObject::Create("TalvoARVPASController")->AddComponent<TalvoARVPASController>();
  return camera->AddComponent<Camera>();
}

void BuildAREngineScene() {
  Camera* content = BuildContentCamera();
  GameObject* tracked = GameObject::Create("FirstPersonCamera");
  auto* frontEnd = GameObject::Create("AREngineVPASController")->AddComponent<AREngineVPASControllerForMapId>();
  frontEnd->FirstPersonCamera = Ref<Camera>(tracked->AddComponent<Camera>());
  frontEnd->ARContentCamera = Ref<Camera>(content);
}

void BuildARFoundationScene() {
  Camera* content = BuildContentCamera();
  GameObject* tracked = GameObject::Create("ARFoundationCamera");
  tracked->AddComponent<ARPoseDriver>();
  auto* frontEnd = GameObject::Create("ARFoundationVPASController")->AddComponent<ARFoundationVPASControllerForMapId>();
  frontEnd->ARFoundationCamera = Ref<Camera>(tracked->AddComponent<Camera>());
  frontEnd->ARContentCamera = Ref<Camera>(content);
}

void BuildDesktopTestScene() {
  BuildARFoundationScene();
  GameObject* player = GameObject::Create(kPlayerObjectName);
  player->SetTag(AreaController::kPlayerTag);
  player->AddComponent<Rigidbody>();
  player->AddComponent<SphereCollider>()->radius = 0.3f;
}

}  // namespace

void RegisterModuleScenes(const ModuleStart& start) {
  World& world = World::Get();
  world.RegisterScene(SelectScene::kMainScene, "MainScene", [start] { BuildMainScene(start); });
  world.RegisterScene(SelectScene::kAREngineScene, "AREngineScene", BuildAREngineScene);
  world.RegisterScene(SelectScene::kARFoundationScene, "ARFoundationScene", BuildARFoundationScene);
  world.RegisterScene(SelectScene::kDesktopTestScene, "DesktopTestScene", BuildDesktopTestScene);
}

}  // namespace pel
