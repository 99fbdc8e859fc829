#pragma once
// Weak handles between scene objects: a reference to a destroyed object or component reads as
// none, so nothing keeps a pointer to something the scene has let go of.
#include <memory>

namespace pel {

/// Base of everything a Ref can point at: scene objects and components.
class EngineObject : public std::enable_shared_from_this<EngineObject> {
 public:
  virtual ~EngineObject() = default;
  /// True once the object has been destroyed (at the end of the frame Destroy was called in).
  bool IsDestroyed() const { return destroyed_; }

 protected:
  EngineObject() = default;
  EngineObject(const EngineObject&) : std::enable_shared_from_this<EngineObject>() {}
  EngineObject& operator=(const EngineObject&) { return *this; }

 private:
  friend class World;
  friend class GameObject;
  bool destroyed_ = false;
};

/// A weak reference; `Get()` is null once the target is destroyed or freed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target) ptr_ = std::shared_ptr<T>(target->shared_from_this(), target);
  }
  template <class U>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  /// The target, or null when there is none (never set, destroyed or freed).
  T* Get() const {
    auto locked = ptr_.lock();
    if (!locked || locked->IsDestroyed()) return nullptr;
    return locked.get();
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }
  void Reset() { ptr_.reset(); }

 private:
  std::weak_ptr<T> ptr_;
};

}  // namespace pel
