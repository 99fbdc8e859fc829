/*
 * Prepares a floor model instance to carry placed content. Init looks up the sub-roots by name,
 * which placement code then reads, so it has to run before anything is placed. The ground sub-root
 * must be found before the navigation surface is built from it. A missing sub-root costs one log
 * line and leaves a null reference, and the remaining steps go on.
 */
#include "props/ModleMapMgr.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/Debug.h"
#include "engine/nav/NavMeshSources.h"

namespace pel {
namespace {

Ref<GameObject> Child(Transform& root, const char* name) {
  Transform* child = root.Find(name);
  if (!child) Debug::LogError(std::string("ModleMapMgr: no ") + name + " under " + root.gameObject()->name());
  return Ref<GameObject>(child ? child->gameObject() : nullptr);
}

/// The store behaviour comes by its content type name, so shops get it whenever it is known.
void AttachStoreBehaviour(GameObject& shop) {
  JsonValue settings = JsonValue::MakeObject();
  settings.Set("type", "StoreController");
  std::string error;
  if (!AddComponentFromSettings(shop, settings, error)) Debug::LogError("ModleMapMgr: " + error);
}

}  // namespace

void ModleMapMgr::Awake() { GameObject::DontDestroyOnLoad(gameObject()); }

void ModleMapMgr::Init() {
  Transform& root = transform();
  root.SetLocalRotation(IdentityQuat());
  navigationTargetRoot = Child(root, "TargetsRoot");
  advertiseRoot = Child(root, "AdvertiseRoot");
  propsRoot = Child(root, "PropsRoot");
  groundRoot = Child(root, "Planes");
  videoRoot = Child(root, "VideosRoot");
  fxShaderRoot = Child(root, "FxShaderRoot");
  storeTitleRoot = Child(root, "StoreTitleRoot");
  gifRoot = Child(root, "GifRoot");
  BuildNavigationSurface();
  // Looked up directly rather than through Child(), so a model without shops logs nothing.
  if (Transform* shops = root.Find("ShopsRoot")) {
    for (int i = 0; i < shops->childCount(); ++i) AttachStoreBehaviour(*shops->GetChild(i)->gameObject());
  }
}

void ModleMapMgr::BuildNavigationSurface() {
  GameObject* planes = groundRoot.Get();
  if (!planes) return;
  Transform& t = planes->transform();
  // The planes are switched on for collecting the sources and off again before the build, so they
  // end up hidden whether or not it succeeds.
  for (int i = 0; i < t.childCount(); ++i) t.GetChild(i)->gameObject()->SetActive(true);
  std::vector<NavMeshSource> sources = CollectNavMeshSources(*planes, true);
  for (int i = 0; i < t.childCount(); ++i) t.GetChild(i)->gameObject()->SetActive(false);
  std::string error;
  std::shared_ptr<NavMesh> mesh = NavMesh::Build(sources, navMeshSettings, error);
  // Returning here leaves the active mesh unchanged.
  if (!mesh) {
    Debug::LogError("ModleMapMgr: no navigation surface: " + error);
    return;
  }
  NavMesh::SetActive(std::move(mesh));
}

}  // namespace pel
