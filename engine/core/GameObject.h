#pragma once
// Scene objects: named, tagged, with a transform, children and components.
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace pel {

class World;

/// Position, rotation and scale relative to the parent, and the tree of children.
class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const { return parent_; }
  Transform& root();
  int childCount() const { return static_cast<int>(children_.size()); }
  /// Child by index, or null when out of range.
  Transform* GetChild(int index) const;
  /// Child by name or by a path of names ("Canvas/UI"); null when absent. Inactive ones count.
  Transform* Find(const std::string& path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const Transform& ancestor) const;

  /// Moves under `parent` (null: a root of the scene). `worldPositionStays` keeps the world pose.
  void SetParent(Transform* parent, bool worldPositionStays = true);

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return ToEuler(localRotation_); }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Euler(degrees)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return ToEuler(rotation()); }
  /// World scale, ignoring any shear of rotated, unevenly scaled parents.
  Vec3 lossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetEulerAngles(Vec3 degrees) { SetRotation(Euler(degrees)); }
  void SetPositionAndRotation(Vec3 p, Quat q);

  Vec3 forward() const;
  Vec3 right() const;
  Vec3 up() const;
  void LookAt(Vec3 worldPoint, Vec3 worldUp = vec3::up);
  void Translate(Vec3 worldOffset) { SetPosition(position() + worldOffset); }

  const Mat4& localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const;
  Vec3 InverseTransformDirection(Vec3 world) const;

 private:
  friend class GameObject;
  friend class World;
  void MarkDirty();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<std::shared_ptr<GameObject>> children_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_ = IdentityQuat();
  Vec3 localScale_{1, 1, 1};
  mutable Mat4 world_{1.0f};
  mutable bool dirty_ = true;
};

class GameObject : public EngineObject {
 public:
  /// A new, active object in the current world: a root, or a child of `parent`.
  static GameObject* Create(const std::string& name, Transform* parent = nullptr);
  /// A template outside every scene (bundle assets, prefabs): its components get no lifecycle
  /// calls until it is instantiated. The caller owns it.
  static std::shared_ptr<GameObject> CreateTemplate(const std::string& name);

  /// Deep copy of `original` with its children and components; the copy's root is named
  /// "<name>(Clone)". Under `parent` (keeping the original's local pose) or as a root.
  static GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  static GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                                 Transform* parent = nullptr);
  /// Destroys the object and its children at the end of the frame (after `delaySeconds`).
  static void Destroy(GameObject* object, double delaySeconds = 0);
  static void Destroy(Component* component);
  /// Keeps a root object alive across scene loads.
  static void DontDestroyOnLoad(GameObject* object);

  /// First active object in the scene with this name (or path "A/B"); null when none.
  static GameObject* Find(const std::string& name);
  /// First object with this tag that is active; null when none.
  static GameObject* FindWithTag(const std::string& tag);
  template <class T>
  static T* FindObjectOfType(bool includeInactive = false);
  template <class T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false);
  /// Calls `visit` on each component of type T in the scene, in the order of the two above,
  /// until it returns false. No list is made: for lookups of every frame.
  template <class T, class Visit>
  static void ForEachObjectOfType(bool includeInactive, Visit&& visit);

  ~GameObject() override = default;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  const std::string& tag() const { return tag_; }
  void SetTag(const std::string& tag) { tag_ = tag; }
  bool CompareTag(const std::string& tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  /// Active itself and every ancestor active (templates count as inactive).
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activation propagates through the children; OnEnable/OnDisable fire once per change.
  void SetActive(bool active);
  /// True when this object lives in a scene rather than being a template.
  bool inScene() const { return world_ != nullptr; }
  bool persistent() const { return persistent_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  /// Adds a component; in an active scene object it is awoken and enabled at once.
  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  /// On this object or a descendant, depth first; inactive ones only with `includeInactive`.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  /// On this object or an ancestor.
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  explicit GameObject(std::string name) : transform_(this), name_(std::move(name)) {}

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  Component* Attach(std::shared_ptr<Component> component);
  static std::shared_ptr<GameObject> CloneTree(const GameObject& original);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;
  static std::vector<GameObject*> AllObjects(bool includeInactive);
  /// The current world's list of components that `wanted` accepts; null without a world.
  static const std::vector<Component*>* SceneComponentsOfType(std::type_index type, bool (*wanted)(Component*));

  Transform transform_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool persistent_ = false;
  bool destroyPending_ = false;
  World* world_ = nullptr;
  std::vector<std::shared_ptr<Component>> components_;
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  auto component = std::make_shared<T>(std::forward<Args>(args)...);
  T* raw = component.get();
  Attach(std::move(component));
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (c->destroyPending_) continue;
    if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (c->destroyPending_) continue;
    if (auto* typed = dynamic_cast<T*>(c.get())) out.push_back(typed);
  }
  return out;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
  if (!includeInactive && !activeInHierarchy_ && world_) return;
  if (!includeInactive && !activeSelf_) return;
  for (const auto& c : components_) {
    if (c->destroyPending_) continue;
    if (auto* typed = dynamic_cast<T*>(c.get())) {
      out.push_back(typed);
      if (firstOnly) return;
    }
  }
  for (const auto& child : transform_.children_) {
    child->CollectInChildren(out, includeInactive, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, true);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, false);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent()) {
    if (auto* c = t->gameObject()->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T, class Visit>
void GameObject::ForEachObjectOfType(bool includeInactive, Visit&& visit) {
  const std::vector<Component*>* list =
      SceneComponentsOfType(std::type_index(typeid(T)), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
  if (!list) return;
  for (Component* c : *list) {
    if (c->destroyPending_ || (!includeInactive && !c->owner_->activeInHierarchy_)) continue;
    if (!visit(*dynamic_cast<T*>(c))) return;
  }
}

template <class T>
T* GameObject::FindObjectOfType(bool includeInactive) {
  T* found = nullptr;
  ForEachObjectOfType<T>(includeInactive, [&found](T& c) {
    found = &c;
    return false;
  });
  return found;
}

template <class T>
std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  ForEachObjectOfType<T>(includeInactive, [&out](T& c) {
    out.push_back(&c);
    return true;
  });
  return out;
}

template <class T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}

}  // namespace pel
