/*
 * Builds a mesh-only duplicate of the loaded floor map and switches it on just around a drawing
 * callback. Draw asks Current for the duplicate, and Current keeps the cached one while the map
 * object held by GlobalDataTools is the one it was built from. When that object changes, the old
 * duplicate is destroyed and CopyMeshes walks the new map's children, leaving out the content
 * roots.
 */
#include "apps/desktop/FloorView.h"

#include <set>

#include "core/GlobalDataTools.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "props/ModleMapMgr.h"

namespace pel::desktop {
namespace {

/// The sub-roots of the AR content: what the module places and shows, not the floor itself.
std::set<const GameObject*> ContentRoots(const ModleMapMgr& map) {
  std::set<const GameObject*> roots;
  for (const Ref<GameObject>* root : {&map.navigationTargetRoot, &map.advertiseRoot, &map.propsRoot, &map.videoRoot,
                                      &map.fxShaderRoot, &map.storeTitleRoot, &map.gifRoot}) {
    // An unset root is left out, so the set holds no null.
    if (const GameObject* object = root->Get()) roots.insert(object);
  }
  return roots;
}

struct Skipped {
  std::set<const GameObject*> roots;
  /// The floor's planes, whose children the module hides.
  const GameObject* planes = nullptr;
};

/// `source`'s tree under `parent` with its poses and meshes only, but for the skipped roots.
void CopyMeshes(const GameObject& source, Transform& parent, const Skipped& skipped) {
  // Returning before Create drops the object together with its whole subtree.
  if (skipped.roots.count(&source)) return;
  GameObject* copy = GameObject::Create(source.name(), &parent);
  const Transform& from = source.transform();
  copy->transform().SetLocalPosition(from.localPosition());
  copy->transform().SetLocalRotation(from.localRotation());
  copy->transform().SetLocalScale(from.localScale());
  const Transform* above = source.transform().parent();
  // Direct children of the planes root are switched on whatever their own flag says; deeper
  // descendants and all other objects keep theirs.
  copy->SetActive(source.activeSelf() || (above && above->gameObject() == skipped.planes));
  const auto* filter = source.GetComponent<MeshFilter>();
  const auto* renderer = source.GetComponent<MeshRenderer>();
  // Without both components the copy is a bare transform, still needed to carry the pose its
  // children are relative to.
  if (filter && renderer) {
    copy->AddComponent<MeshFilter>()->mesh = filter->mesh;
    auto* drawn = copy->AddComponent<MeshRenderer>();
    drawn->materials = renderer->materials;
    drawn->subMeshes = renderer->subMeshes;
  }
  for (int i = 0; i < from.childCount(); ++i) CopyMeshes(*from.GetChild(i)->gameObject(), copy->transform(), skipped);
}

}  // namespace

FloorView::~FloorView() {
  if (GameObject* copy = copy_.Get()) GameObject::Destroy(copy);
}

GameObject* FloorView::Current() {
  GameObject* map = GlobalDataTools::Instance().modleMapMgr.Get();
  const auto* manager = map ? map->GetComponent<ModleMapMgr>() : nullptr;
  // With no map both sides are null but the copy is empty too, so control falls through to the
  // null return.
  if (map == source_.Get() && copy_.Get()) return copy_.Get();
  if (GameObject* old = copy_.Get()) GameObject::Destroy(old);
  copy_ = Ref<GameObject>();
  source_ = Ref<GameObject>(map);
  if (!map || !manager) return nullptr;
  GameObject* root = GameObject::Create("PhoneCameraFloor");
  root->SetActive(false);
  // The copy outlives scene changes, so this class has to destroy it, here on a new map or in the
  // destructor.
  GameObject::DontDestroyOnLoad(root);
  // The copy has no parent, so it takes the map's world position and rotation rather than its
  // local ones.
  root->transform().SetPositionAndRotation(map->transform().position(), map->transform().rotation());
  root->transform().SetLocalScale(map->transform().localScale());
  const Skipped skipped{ContentRoots(*manager), manager->groundRoot.Get()};
  const Transform& from = map->transform();
  for (int i = 0; i < from.childCount(); ++i) CopyMeshes(*from.GetChild(i)->gameObject(), root->transform(), skipped);
  copy_ = Ref<GameObject>(root);
  return root;
}

bool FloorView::Draw(const std::function<void(const GameObject& floor)>& draw) {
  GameObject* floor = Current();
  if (!floor) return false;
  floor->SetActive(true);
  draw(*floor);
  floor->SetActive(false);
  return true;
}

}  // namespace pel::desktop
