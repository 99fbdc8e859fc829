/*
 * Creates, copies, destroys and looks up scene objects. Create and both Instantiate overloads
 * build an object outside any world and then hand it to World::Place; a template skips that step.
 * Destroy, SetActive and Attach test for a null world_ to tell the two cases apart. Searches by
 * name or tag walk the list from AllObjects, so the first match in hierarchy order wins.
 */
#include "engine/core/GameObject.h"

#include "engine/core/World.h"

namespace pel {

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
  auto object = std::make_shared<GameObject>(name);
  if (parent) {
    World::Place(object, parent);
  } else {
    World::Get().Place(object, nullptr);
  }
  return object.get();
}

std::shared_ptr<GameObject> GameObject::CreateTemplate(const std::string& name) {
  return std::make_shared<GameObject>(name);
}

// Calls itself for each child, so the whole tree is rebuilt from the leaves' side up; destroyed
// components and children are left out of the copy.
std::shared_ptr<GameObject> GameObject::CloneTree(const GameObject& original) {
  auto copy = std::make_shared<GameObject>(original.name_);
  copy->tag_ = original.tag_;
  copy->layer_ = original.layer_;
  copy->activeSelf_ = original.activeSelf_;
  copy->transform_.localPosition_ = original.transform_.localPosition_;
  copy->transform_.localRotation_ = original.transform_.localRotation_;
  copy->transform_.localScale_ = original.transform_.localScale_;
  for (const auto& component : original.components()) {
    // The copy has no world yet, so Attach only stores the clone and sets its owner.
    if (!component->IsDestroyed()) copy->Attach(component->Clone());
  }
  const Transform& from = original.transform();
  for (int i = 0; i < from.childCount(); ++i) {
    const GameObject& child = *from.GetChild(i)->gameObject();
    if (!child.IsDestroyed()) World::Place(CloneTree(child), &copy->transform());
  }
  return copy;
}

GameObject* GameObject::Instantiate(const GameObject& original, Transform* parent) {
  auto copy = CloneTree(original);
  copy->SetName(original.name() + "(Clone)");
  World::Place(copy, parent);
  return copy.get();
}

GameObject* GameObject::Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
  auto copy = CloneTree(original);
  copy->SetName(original.name() + "(Clone)");
  // The pose is set before the copy enters the scene, so its Awake already sees it.
  Transform& t = copy->transform_;
  // The arguments are world values but the fields are relative to the parent: under an unrotated,
  // unscaled parent at (10, 0, 0), world (14, 0, 0) becomes local (4, 0, 0).
  t.localPosition_ = parent ? parent->InverseTransformPoint(position) : position;
  t.localRotation_ = parent ? glm::normalize(glm::inverse(parent->rotation()) * rotation) : rotation;
  World::Place(copy, parent);
  return copy.get();
}

void GameObject::Destroy(GameObject* object, double delaySeconds) {
  if (!object || object->IsDestroyed()) return;
  if (object->world_) {
    object->world_->RequestDestroy(object, delaySeconds);
  } else {
    // Without a world there is no end of frame to wait for, so the mark is set at once and the
    // delay is ignored.
    World::MarkDestroyed(*object);
  }
}

void GameObject::Destroy(Component* component) {
  if (!component || component->IsDestroyed() || !component->owner_) return;
  if (World* world = component->owner_->world_) {
    world->RequestDestroy(component);
  } else {
    World::DetachComponent(*component);
  }
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
  // The flag goes on the root, so passing a child keeps its entire tree.
  if (object) object->transform().root().gameObject()->persistent_ = true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (world_) world_->RefreshHierarchy(*this);
}

Component* GameObject::Attach(std::shared_ptr<Component> component) {
  // Owner and list entry come first, so the component can already reach its object when the world
  // registers and syncs it.
  component->owner_ = this;
  components_.push_back(component);
  if (world_) {
    world_->Register(component);
    world_->Sync(*component);
  }
  return component.get();
}

const std::vector<Component*>* GameObject::SceneComponentsOfType(std::type_index type, bool (*wanted)(Component*)) {
  return World::Exists() ? &World::Get().ComponentsOfType(type, wanted) : nullptr;
}

std::vector<GameObject*> GameObject::AllObjects(bool includeInactive) {
  std::vector<GameObject*> out;
  if (!World::Exists()) return out;
  std::vector<GameObject*> stack;
  const auto& roots = World::Get().roots();
  // The stack pops its last entry first, so pushing in reverse visits siblings in order: roots A
  // and B, where A has child A1, come out as A, A1, B.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    GameObject* go = stack.back();
    stack.pop_back();
    // Skipping before the children are pushed drops the whole subtree.
    if (go->IsDestroyed() || (!includeInactive && !go->activeInHierarchy_)) continue;
    out.push_back(go);
    const auto& children = go->transform_.children_;
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->get());
  }
  return out;
}

GameObject* GameObject::Find(const std::string& name) {
  auto slash = name.find('/');
  if (slash == std::string::npos) {
    for (GameObject* go : AllObjects(false)) {
      if (go->name_ == name) return go;
    }
    return nullptr;
  }
  // "Canvas/UI/Button" splits into "Canvas" and "UI/Button"; the first part may match an object at
  // any depth.
  std::string first = name.substr(0, slash);
  std::string rest = name.substr(slash + 1);
  for (GameObject* go : AllObjects(false)) {
    if (go->name_ != first) continue;
    Transform* t = go->transform_.Find(rest);
    // Transform::Find also returns inactive objects, hence this check; on a miss the loop tries
    // the next object with the same first name.
    if (t && t->gameObject()->activeInHierarchy_) return t->gameObject();
  }
  return nullptr;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
  for (GameObject* go : AllObjects(false)) {
    if (go->tag_ == tag) return go;
  }
  return nullptr;
}

}  // namespace pel
