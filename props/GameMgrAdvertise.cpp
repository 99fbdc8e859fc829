// GameMgr: advertising items, placed as boards and guide figures under "AdvertiseRoot" or as
// the floor model's own video and GIF screens.
#include "content/ResourceManager.h"
#include "core/GameMgr.h"
#include "core/GlobalDataTools.h"
#include "engine/core/Debug.h"
#include "props/AreaController.h"
#include "props/DaoShiController.h"
#include "props/GifController.h"
#include "props/ModleMapMgr.h"
#include "props/Placement.h"
#include "props/VideoController.h"

namespace pel {
namespace {

// Null both when no map object is registered and when that object carries no ModleMapMgr. The
// lookup is repeated on each call, so no stale pointer is kept.
ModleMapMgr* MapRoot() {
  GameObject* root = GlobalDataTools::Instance().modleMapMgr.Get();
  return root ? root->GetComponent<ModleMapMgr>() : nullptr;
}

// A missing map and a missing sub-root give the same log line, so the message alone does not tell
// which one it was.
Transform* AdvertiseRoot(const SceneListItem& item) {
  ModleMapMgr* map = MapRoot();
  GameObject* root = map ? map->advertiseRoot.Get() : nullptr;
  if (!root) Debug::LogError("no AdvertiseRoot to place " + SceneItemName(item) + " under");
  return root ? &root->transform() : nullptr;
}

/// The floor model's screen under the sub-root `which` named after the item, or null with one
/// log line: such an item is not placed.
GameObject* Screen(Ref<GameObject> ModleMapMgr::*which, const char* rootName, const SceneListItem& item) {
  ModleMapMgr* map = MapRoot();
  if (!map) return nullptr;
  GameObject* root = (map->*which).Get();
  const std::string name = SceneItemName(item);
  // A null root skips the loop and ends at the log line below. Only direct children are compared,
  // by exact name, and the first match that has a child wins. A match without one is passed over,
  // because both callers use GetChild(0) without a null test.
  for (int i = 0; root && i < root->transform().childCount(); ++i) {
    GameObject* screen = root->transform().GetChild(i)->gameObject();
    if (screen->name() == name && screen->transform().GetChild(0)) return screen;
  }
  Debug::LogError(std::string("no screen \"") + name + "\" with a display under " + rootName + "; the item is not placed");
  return nullptr;
}

/// The item's pose as local values; the screen keeps its place in the tree and its name.
void PoseScreen(GameObject& screen, const SceneListItem& item) {
  const SceneInfo& s = item.sceneInfo;
  Transform& t = screen.transform();
  t.SetLocalEulerAngles({s.angleX, s.angleY, s.angleZ});
  t.SetLocalPosition({s.positionX, s.positionY, s.positionZ});
  t.SetLocalScale({s.sizeX, s.sizeY, s.sizeZ});
}

// The icon is a parameter because the callers differ: boards, video screens and GIF screens pass
// coverPic, the guide figure passes picture.
void Name(PropControllerBase& prop, const SceneListItem& item, const std::string& icon) {
  prop.propName = SceneItemName(item);
  prop.propIcon = icon;
}

// The entry takes sceneInfo.picture whatever icon the prop itself was given, and leaves the third
// field empty.
ItemData ListEntry(const SceneListItem& item, GameObject& placed) {
  return ItemData{item.sceneInfo.picture, SceneItemName(item), {}, Ref<GameObject>(&placed)};
}

/// A placed instance under "AdvertiseRoot" with its proximity trigger, and its first child.
GameObject* PlaceAdvertModel(const std::shared_ptr<GameObject>& prefab, const SceneListItem& item, GameObject*& first) {
  Transform* parent = AdvertiseRoot(item);
  // Tested before Instantiate, so a failed lookup leaves no stray object in the scene. A model
  // without a child is still placed and returned, with `first` null, and the caller decides what
  // to do with it.
  if (!parent || !prefab) return nullptr;
  GameObject* instance = GameObject::Instantiate(*prefab);
  PlaceBySceneInfo(*instance, *parent, item);
  instance->AddComponent<AreaController>();
  Transform* child = instance->transform().GetChild(0);
  first = child ? child->gameObject() : nullptr;
  if (!first) Debug::LogError(SceneItemName(item) + ": the model has no first child to carry its behaviour");
  return instance;
}

}  // namespace

// The item is taken by value because the coroutine can suspend at each co_await, when a reference
// parameter might dangle; `type` and the loops refer into this copy. A type other than the four
// below places nothing.
Routine GameMgr::InitAdvertise(SceneListItem item) {
  const std::string& type = item.sceneInfo.adType;
  ResourceManager* resources = ResourceManager::Instance();
  if (type == "pic") {
    // Captures nothing and looks GameMgr up when the load completes, so a manager that is gone by
    // then is skipped.
    ResourceManager::PropCallback placed = [](std::shared_ptr<GameObject> prefab, const SceneListItem& loaded) {
      if (GameMgr* self = GameMgr::Instance()) self->LoadAdvertiseBackCall(prefab, loaded);
    };
    for (const PropsItem& props : item.propsList) {
      for (const ThreeDItem& model : props.threeDList) {
        // Each load is awaited before the next one starts: two props entries of three models each
        // give six loads in list order.
        Routine load = resources->LoadPropModle(model.resourceUrl, item, placed);
        co_await load;
      }
    }
  } else if (type == "video") {
    InitVideoController(item);
  } else if (type == "audio") {
    // Only the first model of the first props entry is used for a guide, and both emptiness tests
    // must come before the front() calls.
    if (item.propsList.empty() || item.propsList.front().threeDList.empty()) co_return;
    ResourceManager::PropCallback placed = [](std::shared_ptr<GameObject> prefab, const SceneListItem& loaded) {
      if (GameMgr* self = GameMgr::Instance()) self->LoadDoShiBackCall(prefab, loaded);
    };
    Routine load = resources->LoadPropModle(item.propsList.front().threeDList.front().resourceUrl, item, placed);
    co_await load;
  } else if (type == "gif") {
    InitGifController(item);
  }
}

// Runs once for each loaded model, so an item with several models adds several list entries of the
// same name.
void GameMgr::LoadAdvertiseBackCall(const std::shared_ptr<GameObject>& prefab, const SceneListItem& item) {
  GameObject* first = nullptr;
  GameObject* instance = PlaceAdvertModel(prefab, item, first);
  if (!instance) return;
  if (first) {
    auto* board = first->AddComponent<AdvertiseController>();
    Name(*board, item, item.sceneInfo.coverPic);
    first->SetActive(false);
    board->Init(item.sceneInfo.picture);
  }
  // Outside the test on `first`: a model that could not carry a board is still standing in the
  // scene, so it is listed too.
  GlobalDataTools::Instance().advertiseList.push_back(ListEntry(item, *instance));
}

void GameMgr::LoadDoShiBackCall(const std::shared_ptr<GameObject>& prefab, const SceneListItem& item) {
  GameObject* first = nullptr;
  // Without a first child the figure stays placed with its trigger but gets no behaviour. Guides
  // are not added to advertiseList.
  if (!PlaceAdvertModel(prefab, item, first) || !first) return;
  auto* guide = first->AddComponent<DaoShiController>();
  Name(*guide, item, item.sceneInfo.picture);
  guide->jumpUrl = item.sceneInfo.jumpUrl;
  guide->Init(item.sceneInfo.coverPic);
  first->SetActive(false);
}

void GameMgr::InitVideoController(const SceneListItem& item) {
  GameObject* screen = Screen(&ModleMapMgr::videoRoot, "VideosRoot", item);
  if (!screen) return;
  // Cannot be null here, since Screen() returns only objects that have a first child. The
  // proximity trigger goes on the screen, the video behaviour on this child.
  Transform* display = screen->transform().GetChild(0);
  screen->AddComponent<AreaController>();
  PoseScreen(*screen, item);
  screen->SetActive(true);
  auto* video = display->gameObject()->AddComponent<VideoController>();
  Name(*video, item, item.sceneInfo.coverPic);
  video->Init(item.sceneInfo.videoUrl);
  GlobalDataTools::Instance().advertiseList.push_back(ListEntry(item, *screen));
}

void GameMgr::InitGifController(const SceneListItem& item) {
  GameObject* screen = Screen(&ModleMapMgr::gifRoot, "GifRoot", item);
  if (!screen) return;
  // The GIF behaviour has to be on the display already, unlike the video one, which is added
  // during placement. The test precedes PoseScreen, so a screen without it is left untouched.
  auto* gif = screen->transform().GetChild(0)->gameObject()->GetComponent<GifController>();
  if (!gif) {
    Debug::LogError(SceneItemName(item) + ": the GIF screen has no GifController; the item is not placed");
    return;
  }
  PoseScreen(*screen, item);
  screen->SetActive(true);
  Name(*gif, item, item.sceneInfo.coverPic);
  // The GIF's address travels in the videoUrl field.
  gif->Init(item.sceneInfo.videoUrl);
  GlobalDataTools::Instance().advertiseList.push_back(ListEntry(item, *screen));
}

}  // namespace pel
