// GameMgr: navigation destinations and props placed under the map content root.
#include <charconv>
#include <cstdio>

#include "content/ResourceManager.h"
#include "core/GameMgr.h"
#include "core/GlobalDataTools.h"
#include "engine/core/Debug.h"
#include "navigation/IsNavigationTarget.h"
#include "props/AreaController.h"
#include "props/ModleMapMgr.h"
#include "props/Placement.h"
#include "props/PropTags.h"

namespace pel {
namespace {

ModleMapMgr* MapRoot() {
  GameObject* root = GlobalDataTools::Instance().modleMapMgr.Get();
  return root ? root->GetComponent<ModleMapMgr>() : nullptr;
}

/// The sub-root `which` of the map content root, or null with one log line naming `item`.
Transform* SubRoot(Ref<GameObject> ModleMapMgr::*which, const SceneListItem& item) {
  ModleMapMgr* map = MapRoot();
  GameObject* root = map ? (map->*which).Get() : nullptr;
  if (!root) Debug::LogError("no map content root to place " + SceneItemName(item) + " under");
  return root ? &root->transform() : nullptr;
}

// An object "Door" at 1, 0, -2.5 gives "Door(1.00, 0.00, -2.50)". snprintf limits the write to the
// buffer, so extreme coordinates are cut short.
std::string Describe(const GameObject& placed) {
  const Vec3 p = placed.transform().localPosition();
  char text[96];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return placed.name() + text;
}

ItemData ListEntry(const SceneListItem& item, GameObject& placed) {
  return ItemData{item.sceneInfo.picture, SceneItemName(item), {}, Ref<GameObject>(&placed)};
}

/// A resource id that is not a decimal integer is a data fault: that coupon is left out.
void TakeCoupons(PropControllerBase& prop, const SceneListItem& item) {
  if (item.resourceList.empty()) return;
  // The first resource sets the type for the whole prop, even if its own id is skipped below; an
  // empty list leaves the default.
  prop.relationValueType = item.resourceList.front().resourceType;
  for (const ResourceItem& resource : item.resourceList) {
    const std::string& id = resource.resourceId;
    int coupon = 0;
    auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), coupon);
    // from_chars stops at the first character it cannot use, so "12a" parses as 12 and only the
    // end test rejects it. "abc" and values too large for int come back as errors; "-5" is
    // accepted, "+5" is not.
    if (id.empty() || error != std::errc() || end != id.data() + id.size()) {
      Debug::LogError(SceneItemName(item) + ": resourceId \"" + id + "\" is not a decimal integer; coupon skipped");
      continue;
    }
    prop.couponList.push_back(coupon);
  }
}

// The tag is read from the placed root, while the behaviour normally goes on the first child, so
// attach receives both. With an unknown tag or no child the model stays in the scene without a
// behaviour.
void InitialiseByTag(GameObject& instance, const SceneListItem& item) {
  const PropTag* tag = PropTags::Find(instance.tag());
  Transform* first = instance.transform().GetChild(0);
  if (!tag || !tag->attach || !first) return;
  PropControllerBase* prop = tag->attach(instance, *first->gameObject(), item);
  if (!prop) return;
  const SceneInfo& info = item.sceneInfo;
  prop->sceneId = info.arSceneId;
  prop->couponCount = info.num;
  prop->propName = SceneItemName(item);
  prop->propIcon = info.coverPic;
  if (tag->takesCoupons) TakeCoupons(*prop, item);
  // Runs last so that an Init override finds the name, icon and coupons filled in. It may also put
  // the object to sleep, as DrawLineController does.
  prop->Init();
}

}  // namespace

void GameMgr::InitNavigationTarget(const SceneListItem& item) {
  Transform* parent = SubRoot(&ModleMapMgr::navigationTargetRoot, item);
  if (!parent) return;
  // Parent and template are both tested before Instantiate, so neither failure leaves a
  // half-placed destination behind.
  if (!navigationTargetTemplate) {
    Debug::LogError("GameMgr: no navigation destination template; " + SceneItemName(item) + " not placed");
    return;
  }
  GameObject* target = GameObject::Instantiate(*navigationTargetTemplate);
  PlaceBySceneInfo(*target, *parent, item);
  // The marker is optional: a template without one is still placed and listed, only without
  // category, name and icon on the object.
  if (auto* marker = target->GetComponent<IsNavigationTarget>()) {
    marker->navigationCategory = NavigationCategory::Locations;
    marker->propName = SceneItemName(item);
    marker->propIcon = item.sceneInfo.picture;
  }
  // Only the first child is hidden; the destination object itself keeps its active state.
  if (Transform* first = target->transform().GetChild(0)) first->gameObject()->SetActive(false);
  GlobalDataTools::Instance().targetList.push_back(ListEntry(item, *target));
  Debug::Log(Describe(*target));
}

// The by-value item keeps propsList alive while the loops wait at co_await; models are loaded one
// after another.
Routine GameMgr::InitProps(SceneListItem item) {
  ResourceManager* resources = ResourceManager::Instance();
  ResourceManager::PropCallback placed = [](std::shared_ptr<GameObject> prefab, const SceneListItem& loaded) {
    if (GameMgr* self = GameMgr::Instance()) self->LoadPropBackCall(prefab, loaded);
  };
  for (const PropsItem& props : item.propsList) {
    for (const ThreeDItem& model : props.threeDList) {
      Routine load = resources->LoadPropModle(model.resourceUrl, item, placed);
      co_await load;
    }
  }
}

void GameMgr::LoadPropBackCall(const std::shared_ptr<GameObject>& prefab, const SceneListItem& item) {
  Transform* parent = SubRoot(&ModleMapMgr::propsRoot, item);
  if (!parent || !prefab) return;
  GameObject* instance = GameObject::Instantiate(*prefab);
  PlaceBySceneInfo(*instance, *parent, item);
  instance->AddComponent<AreaController>();
  // Must come before LoadPropTexture, which looks for the behaviour attached here and overwrites
  // the propIcon set here.
  InitialiseByTag(*instance, item);
  LoadPropTexture(*instance, item);
  GlobalDataTools::Instance().propList.push_back(ListEntry(item, *instance));
  Debug::Log(Describe(*instance));
}

// Replaces the coverPic icon from InitialiseByTag with picture. A behaviour that attach put
// anywhere but on the first child is not found and keeps coverPic.
void GameMgr::LoadPropTexture(GameObject& obj, const SceneListItem& item) {
  Transform* first = obj.transform().GetChild(0);
  auto* prop = first ? first->gameObject()->GetComponent<PropControllerBase>() : nullptr;
  if (prop) prop->propIcon = item.sceneInfo.picture;
}

}  // namespace pel
