/*
 * Gives the world one builder per scene number; a builder creates its scene's objects and wires
 * their references. The main scene's builder registers the behaviours and panels, fills the
 * application controller and leaves behind a graph manager that survives scene changes. The AR
 * builders share the content camera, the player with its guide and the panel managers, and differ
 * in the tracked camera and the front end. They look the graph manager up again, so navigation
 * over the waypoint graph is set up only if the main scene was built before them.
 */
#include "core/ModuleScenes.h"

#include "content/LoadAssetBundleTool.h"
#include "core/GameMgr.h"
#include "core/NavigationLooks.h"
#include "engine/ar/ARPoseDriver.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UILayoutAssets.h"
#include "frontends/AREngineVPASControllerForMapId.h"
#include "frontends/ARFoundationVPASControllerForMapId.h"
#include "frontends/CameraController.h"
#include "frontends/SelectScene.h"
#include "minigames/ActivityMgr.h"
#include "minigames/MiniGameBase.h"
#include "minigames/MiniGameController.h"
#include "minigames/MiniGamePanels.h"
#include "navigation/IsNavigationTarget.h"
#include "navigation/DuckController.h"
#include "navigation/NavigationGraphManager.h"
#include "navigation/NavigationManager.h"
#include "navigation/NavigationPath.h"
#include "navigation/PathMgr.h"
#include "navigation/PlayerAgentController.h"
#include "positioning/engine/TalvoARVPASController.h"
#include "navigation/UIARContent.h"
#include "navigation/Waypoint.h"
#include "props/AreaController.h"
#include "props/FxShaderController.h"
#include "props/GifController.h"
#include "props/StoreTitleController.h"
#include "props/DimandController.h"
#include "props/DrawLineController.h"
#include "props/StoreController.h"
#include "props/RedPackage3DManager.h"
#include "props/RedPackageController.h"
#include "props/TicketGenerator.h"
#include "props/TreatureController.h"
#include "engine/render/LineRenderer.h"
#include "ui/DrawLineManager.h"
#include "ui/StoreMgr.h"
#include "ui/UIDrawLinePanel.h"
#include "ui/UIPanelMgr.h"
#include "ui/UIRedPackagePanel.h"
#include "ui/UIStore.h"
#include "ui/UITakePhothPanel.h"
#include "ui/UITicket.h"

namespace pel {
namespace {

// False without a panel manager, and also when its panel is null or of another type: dynamic_cast
// gives null in both cases, so a single test covers them.
bool RainGameBegun() {
  UIPanelMgr* panels = UIPanelMgr::Instance();
  auto* rain = panels ? dynamic_cast<MiniGameBase*>(panels->m_RedPackageGamePanel.Get()) : nullptr;
  return rain && rain->isBegin;
}

// Runs before BuildMainScene creates its first object. Besides the registrations it connects
// classes through function hooks, so that tickets can ask about the rain game and the camera can
// report stores.
void RegisterBehaviours() {
  MiniGameController::Register();
  AreaController::Register();
  GifController::Register();
  FxShaderController::Register();
  StoreTitleController::Register();
  RegisterMiniGamePanels();
  DimandController::Register();
  TreatureController::Register();
  TicketGenerator::Register();
  // The function itself is handed over, so the answer is looked up at each call and not fixed now.
  TicketGenerator::rainGameBegun = RainGameBegun;
  RedPackageController::Register();
  PathMgr::Register();
  UIARContent::Register();
  Waypoint::Register();
  // The string is the key the panel is registered under. The factory adds the panel's component to
  // the child object it is given and returns it as a UIPanelBase; the registrations below follow
  // the same pattern.
  UIPanelMgr::RegisterPanel("UIARContentPanel", [](GameObject& child) -> UIPanelBase* {
    return child.AddComponent<UIARContent>();
  });
  UIPanelMgr::RegisterPanel("ActivityPanel", [](GameObject& child) -> UIPanelBase* {
    return child.AddComponent<ActivityMgr>();
  });
  UIPanelMgr::RegisterPanel("UIRedPackagePanel", [](GameObject& child) -> UIPanelBase* {
    return child.AddComponent<UIRedPackagePanel>();
  });
  StoreController::Register();
  // The store manager is looked up at each sighting because it belongs to the AR scenes
  // (BuildPanelManagers makes it). A sighting while there is none is dropped.
  CameraController::foundStore = [](GameObject& shop) {
    if (StoreMgr* stores = StoreMgr::Instance()) stores->FoundStore(shop);
  };
  CameraController::storeLost = StoreMgr::StoreLost;
  DrawLineController::Register();
  UIPanelMgr::RegisterPanel("UIStorePanel", [](GameObject& child) -> UIPanelBase* { return child.AddComponent<UIStore>(); });
  UIPanelMgr::RegisterPanel("UITicketPanel", [](GameObject& child) -> UIPanelBase* { return child.AddComponent<UITicket>(); });
  UIPanelMgr::RegisterPanel("UITakePhotoPanel", [](GameObject& child) -> UIPanelBase* {
    return child.AddComponent<UITakePhothPanel>();
  });
  UIPanelMgr::RegisterPanel("UIDrawLinePanel", [](GameObject& child) -> UIPanelBase* {
    return child.AddComponent<UIDrawLinePanel>();
  });
}

// Null when the bundle cannot be loaded; BuildMainScene passes the result on to GameMgr without
// checking it.
std::shared_ptr<GameObject> UIRootTemplate() {
  RegisterUILayoutAssets();
  auto bundle = AssetBundle::LoadFromPackagedPath(LoadAssetBundleTool::PackagedBundleFolder() + "ui.pelorin");
  std::shared_ptr<GameObject> root = bundle ? bundle->LoadAsset("uimgr") : nullptr;
  // Has to follow LoadAsset, and the root stays in use after it. A bundle that did not load leaves
  // the root null and has nothing to unload.
  if (bundle) bundle->Unload(false);
  return root;
}

/// The effect materials the floor's objects name by index: 0 the floor glow, 1 the store titles.
std::vector<std::shared_ptr<Material>> FxMaterials() {
  auto glow = std::make_shared<Material>();
  glow->name = "FxGlow";
  glow->shader = "Pelorin/FxGlow";
  glow->SetColor({0.3f, 0.9f, 1, 1});
  auto title = std::make_shared<Material>();
  title->name = "FxStoreTitle";
  title->shader = "Pelorin/FxStoreTitle";
  title->SetFloat("_FadeOut", 1);
  return {glow, title};
}

std::shared_ptr<Material> DaoShiMaterial() {
  auto guide = std::make_shared<Material>();
  guide->name = "DaoShi";
  guide->shader = "Pelorin/DaoShi";
  guide->SetColor("_EmissionColor", {1, 1, 1, 1});
  return guide;
}

// The order matters: behaviours first, then the application controller, then the graph manager,
// and the scene selector last.
void BuildMainScene(const ModuleStart& start) {
  RegisterBehaviours();
  GameObject* holder = GameObject::Create("GameMgr");
  // Switched off while GameMgr is added and its fields are filled, so that it becomes active only
  // at SetActive(true) below, with its settings and templates in place.
  holder->SetActive(false);
  auto* game = holder->AddComponent<GameMgr>();
  game->runAtWindow = start.runAtWindow;
  game->testData = start.testData;
  game->placementSliceSeconds = start.placementSliceSeconds;
  game->airPortCode = start.airPortCode;
  game->floor = start.floor;
  game->uiRootTemplate = UIRootTemplate();
  game->navigationTargetTemplate = NavigationTargetTemplate();
  game->fxMats = FxMaterials();
  game->daoshiMat = DaoShiMaterial();
  game->commentSprites = {Sprite::FromTexture(BuiltinTexture("Textures/Comment0")),
                          Sprite::FromTexture(BuiltinTexture("Textures/Comment1"))};
  holder->SetActive(true);
  // Made before the floor loads, so that its waypoints find it when they start.
  GameObject* graph = GameObject::Create("NavigationManager");
  // Keeps the graph manager when an AR scene replaces this one; BuildGraphNavigation finds it
  // there.
  GameObject::DontDestroyOnLoad(graph);
  // A search starts at the player, where the phone is, about 1.5 m up; the floor's waypoints
  // lie 0.25 m above the floor, and the route is to start at their height below the phone.
  graph->AddComponent<NavigationGraphManager>()->startYOffset = -1.25f;
  GameObject::Create("SelectScene")->AddComponent<SelectScene>();
}

/// The guide character: an agent that walks it, its animation player and the tips it shows near
/// the destination. Made off; a run's entrance shows it.
GameObject* BuildGuide() {
  GameObject* guide = GameObject::Create("Duck");
  guide->AddComponent<NavMeshAgent>();
  GameObject* model = GameObject::Create("Model", &guide->transform());
  AddGuideModel(*guide, *model);
  auto* animator = model->AddComponent<Animator>();
  animator->states = {AnimatorState{"idle"}, AnimatorState{"walk"}};
  // The empty first field lets the "walk" trigger work from any state. No transition leads back,
  // and both clips have length 0 and never end by themselves, so returning to "idle" takes a Play
  // call or a fresh activation.
  animator->transitions = {AnimatorTransition{"", "walk", "walk"}};
  animator->defaultState = "idle";
  GameObject* tips = GameObject::Create("Tips", &guide->transform());
  guide->AddComponent<DuckController>()->Tips = Ref<GameObject>(tips);
  // Comes after the components are in place. The animator enters its default state whenever it is
  // enabled, so the guide starts in "idle" each time it is shown.
  guide->SetActive(false);
  return guide;
}

/// The arrows at the screen's left and right edges that point towards the guide when it is out
/// of view: the player's first two children.
void BuildGuideArrows(GameObject& player) {
  // Each arrow is moved to the front as it is made, so the one made last comes first: the left
  // arrow ends as child 0 and the right one as child 1. Swapping the names here would swap those
  // positions.
  for (const char* name : {"GuideArrowRight", "GuideArrowLeft"}) {
    GameObject* arrow = GameObject::Create(name, &player.transform());
    arrow->transform().SetAsFirstSibling();
    arrow->AddComponent<RectTransform>();
    arrow->AddComponent<Canvas>()->sortingOrder = 20;
    GameObject* mark = GameObject::Create("Arrow", &arrow->transform());
    auto* rect = mark->AddComponent<RectTransform>();
    const bool left = std::string(name) == "GuideArrowLeft";
    // Anchors and pivot share one point, x 0 or 1 at half height, so the 120 by 200 mark touches
    // its screen edge and extends inwards from it.
    rect->anchorMin = rect->anchorMax = rect->pivot = {left ? 0.0f : 1.0f, 0.5f};
    rect->sizeDelta = {120, 200};
    mark->AddComponent<Image>()->color = {1, 0.8f, 0.2f, 0.9f};
    arrow->SetActive(false);
  }
}

/// The waypoint graph's navigation controller, beside the graph manager made with the main
/// scene; it follows the player of the AR scene entered last.
void BuildGraphNavigation(PlayerAgentController& player, DuckController& guide) {
  NavigationGraphManager* graph = NavigationGraphManager::Existing();
  // Without the main scene's graph manager there is nothing to attach to; the player then keeps
  // just the PathMgr run that BuildPlayer set up.
  if (!graph) return;
  auto* navigation = graph->GetComponent<NavigationManager>();
  // The first AR scene adds the controller; later ones find it again, because its object outlives
  // the scenes. Its player and guide are replaced every time, as the earlier ones belonged to the
  // scene before.
  const bool made = navigation == nullptr;
  if (made) navigation = graph->gameObject()->AddComponent<NavigationManager>();
  navigation->playerAgentController = Ref<PlayerAgentController>(&player);
  navigation->duckController = Ref<DuckController>(&guide);
  navigation->m_navigationMode = NavigationMode::Graph;
  // Made once and kept with the controller, so entering another AR scene reuses it.
  if (!navigation->navigationPathTemplate) {
    navigation->navigationPathTemplate = GameObject::CreateTemplate("GraphNavigationPath");
    navigation->navigationPathTemplate->AddComponent<MeshRenderer>()->SetMaterial(RibbonMaterial());
    navigation->navigationPathTemplate->AddComponent<NavigationPath>();
  }
  // Only a controller reused from an earlier AR scene is initialised from here, and only after its
  // new player and guide are set; for one just added no call is made.
  if (!made) navigation->InitializeNavigationManager();
}

}  // namespace

std::shared_ptr<GameObject> NavigationTargetTemplate() {
  std::shared_ptr<GameObject> target = GameObject::CreateTemplate("NavigationTarget");
  auto* volume = target->AddComponent<BoxCollider>();
  volume->isTrigger = true;
  volume->center = {0, 1.5f, 0};
  volume->size = {1, 3, 1};
  target->AddComponent<IsNavigationTarget>();
  // The only child made here, hence the first one, which is where ItemData's targetObj expects the
  // marker.
  GameObject::Create("Marker", &target->transform());
  return target;
}

// Both kinds of navigation are wired to the same follower and guide: PathMgr through its fields,
// the graph controller through BuildGraphNavigation. The guide must therefore exist before either
// is connected.
void BuildPlayer(GameObject& contentCamera) {
  GameObject* player = GameObject::Create(kPlayerObjectName);
  player->SetTag(AreaController::kPlayerTag);
  player->AddComponent<Rigidbody>();
  player->AddComponent<SphereCollider>()->radius = 0.3f;
  player->AddComponent<Camera>();
  auto* follower = player->AddComponent<PlayerAgentController>();
  follower->ARContentCamera = Ref<GameObject>(&contentCamera);
  follower->trackTarget = Ref<GameObject>(GameObject::Create("TrackTarget"));
  auto* agent = GameObject::Create("NavMeshAgent", &player->transform())->AddComponent<NavMeshAgent>();
  // The route agent starts disabled, so it does not steer anything until a run enables it.
  agent->SetEnabled(false);
  // Made without a parent, so the player's movement does not carry the drawn route along.
  GameObject* ribbon = GameObject::Create("NavigationPath");
  ribbon->AddComponent<MeshRenderer>()->SetMaterial(RibbonMaterial());
  auto* path = ribbon->AddComponent<NavigationPath>();
  ribbon->SetActive(false);
  auto* manager = player->AddComponent<PathMgr>();
  manager->m_Agent = Ref<NavMeshAgent>(agent);
  manager->navigationPath = Ref<NavigationPath>(path);
  GameObject* guide = BuildGuide();
  manager->duckObject = Ref<GameObject>(guide);
  // Of the children made here the agent came first, but the arrows move ahead of it: left arrow,
  // right arrow, NavMeshAgent.
  BuildGuideArrows(*player);
  // The component is dereferenced unchecked, which relies on BuildGuide adding a DuckController to
  // every guide.
  BuildGraphNavigation(*follower, *guide->GetComponent<DuckController>());
}

namespace {

/// The scene's store manager and the drawing manager with its line: 1 cm wide, red to yellow.
void BuildPanelManagers() {
  GameObject::Create("StoreMgr")->AddComponent<StoreMgr>();
  auto* drawing = GameObject::Create("DrawLineManager")->AddComponent<DrawLineManager>();
  drawing->m_target = GameObject::CreateTemplate("Line");
  auto* line = drawing->m_target->AddComponent<LineRenderer>();
  line->startWidth = line->endWidth = 0.01f;
  drawing->m_gradient = {Vec4(0.9f, 0.2f, 0.2f, 1), Vec4(1, 0.85f, 0.2f, 1)};
}

/// The content camera, which positioning moves and taps go through, and the facade.
Camera* BuildContentCamera() {
  GameObject* camera = GameObject::Create("ARContentCamera");
  camera->SetTag("MainCamera");
  camera->AddComponent<CameraController>();
  GameObject::Create("TalvoARVPASController")->AddComponent<TalvoARVPASController>();
  RedPackage3DManager::Create(*camera);
  return camera->AddComponent<Camera>();
}

// The content camera comes first because the front end and the player both refer to it. The front
// end receives two cameras: the tracked one made here and the content camera.
void BuildAREngineScene() {
  Camera* content = BuildContentCamera();
  GameObject* tracked = GameObject::Create("FirstPersonCamera");
  auto* frontEnd = GameObject::Create("AREngineVPASController")->AddComponent<AREngineVPASControllerForMapId>();
  frontEnd->FirstPersonCamera = Ref<Camera>(tracked->AddComponent<Camera>());
  frontEnd->ARContentCamera = Ref<Camera>(content);
  BuildPlayer(*content->gameObject());
  BuildPanelManagers();
}

void BuildARFoundationScene() {
  Camera* content = BuildContentCamera();
  GameObject* tracked = GameObject::Create("ARFoundationCamera");
  // Moves the tracked camera to the framework's pose in LateUpdate. The AR engine scene puts no
  // such driver on its tracked camera.
  tracked->AddComponent<ARPoseDriver>();
  auto* frontEnd = GameObject::Create("ARFoundationVPASController")->AddComponent<ARFoundationVPASControllerForMapId>();
  frontEnd->ARFoundationCamera = Ref<Camera>(tracked->AddComponent<Camera>());
  frontEnd->ARContentCamera = Ref<Camera>(content);
  BuildPlayer(*content->gameObject());
  BuildPanelManagers();
}

// Builds the same objects as the AR framework scene; what can differ is the framework device
// installed in the world, for example a simulated one.
void BuildDesktopTestScene() { BuildARFoundationScene(); }

}  // namespace

// Only the builders are handed over here; behaviours and panels are registered when the main
// scene's builder runs. That builder captures `start` by value, so the caller's copy need not live
// until then.
void RegisterModuleScenes(const ModuleStart& start) {
  World& world = World::Get();
  world.RegisterScene(SelectScene::kMainScene, "MainScene", [start] { BuildMainScene(start); });
  world.RegisterScene(SelectScene::kAREngineScene, "AREngineScene", BuildAREngineScene);
  world.RegisterScene(SelectScene::kARFoundationScene, "ARFoundationScene", BuildARFoundationScene);
  world.RegisterScene(SelectScene::kDesktopTestScene, "DesktopTestScene", BuildDesktopTestScene);
}

}  // namespace pel
