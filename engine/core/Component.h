#pragma once
// Components: data plus lifecycle hooks, attached to one scene object.
//
// Lifecycle, in order (dispatched only by World, see World.h):
//   Awake      once, when the object is first active in a scene
//   OnEnable   each time the component becomes enabled while its object is active
//   Start      once, before its first Update
//   Update / LateUpdate  every frame while enabled and active
//   OnDisable  each time it stops being enabled-and-active (also before OnDestroy);
//              when the object itself goes inactive, its routines are stopped as well
//   OnDestroy  once, at the end of the frame Destroy was called in, if it was ever awoken
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace pel {

class GameObject;
class Transform;
class Collider;

class Component : public EngineObject {
 public:
  ~Component() override = default;

  /// The object this component is attached to (never null for an attached component).
  GameObject* gameObject() const { return owner_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  /// Enabling or disabling fires OnEnable or OnDisable once per change while the object is active.
  void SetEnabled(bool on);
  /// Enabled, awoken, and the object active in the scene.
  bool isActiveAndEnabled() const { return live_; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  /// A body entered or left a trigger volume that this object or `other` carries.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  /// The pointer went down on a collider of this object (ray from the main camera).
  virtual void OnMouseDown() {}

  /// Starts `routine` at once; it runs to its first wait before this returns.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();
  /// Calls `action` after `seconds` of frame clock, unless the object goes inactive first.
  RoutineHandle CallLater(double seconds, std::function<void()> action);

  template <class T>
  T* GetComponent() const;

  /// A fresh copy for instantiation: settings copied, runtime state not.
  virtual std::shared_ptr<Component> Clone() const = 0;

 protected:
  Component() = default;
  Component(const Component& other) : EngineObject(other), enabled_(other.enabled_) {}

 private:
  friend class World;
  friend class GameObject;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;
  bool destroyPending_ = false;
};

/// Base for concrete components: `class Spinner : public pel::Behaviour<Spinner> {...}`.
/// Copyable fields are copied by Instantiate; give a component its own Clone() otherwise.
template <class T>
class Behaviour : public Component {
 public:
  std::shared_ptr<Component> Clone() const override { return std::make_shared<T>(static_cast<const T&>(*this)); }
};

}  // namespace pel
