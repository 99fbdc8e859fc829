/*
 * Finds or creates the component of type T on demand and remembers it in a State kept as a service
 * of the World. Instance() returns the remembered component, else takes one from the scene, else
 * makes a new game object for it. Once the application quits, the State is marked and Instance()
 * answers null from then on, so callers must check the result.
 */
#pragma once
// The singleton base of scene components that go with their scene: like ARSingleton, but a
// created holder is not kept across scene loads, and Destroy() forgets the instance.
#include <mutex>

#include "positioning/client/ARSingleton.h"

namespace pel {

template <class T>
class ARSingleton_Des : public Behaviour<T> {
 public:
  static T* Instance() {
    State& state = World::Get().Service<State>();
    if (state.quitting) {
      ARDebugBAR::LogWarning("[Singleton] Instance '" + SingletonTypeName<T>() +
                        "' already destroyed on application quit. Won't create again - returning null.");
      return nullptr;
    }
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.instance) state.instance = Take();
    return state.instance.Get();
  }
  static T* Create() { return Instance(); }
  // Drops only the held reference; the next Instance() call searches the scene again and may find
  // the same component.
  static void Destroy() { World::Get().Service<State>().instance.Reset(); }

 private:
  struct State {
    // The listener captures this State's address, so the State must not move while the application
    // can still call it.
    explicit State(World& world) {
      world.application().AddQuitListener([this] {
        ARDebugBAR::Log("ARSingleton_Des OnApplicationQuit");
        instance.Reset();
        quitting = true;
      });
    }
    std::mutex mutex;
    Ref<T> instance;
    bool quitting = false;
  };

  static T* Take() {
    std::vector<T*> found = GameObject::FindObjectsOfType<T>();
    if (found.size() > 1) {
      ARDebugBAR::LogWarning(
          "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening the "
          "scene might fix it.");
      return found.front();
    }
    if (found.empty()) {
      const std::string name = "[singleton] " + SingletonTypeName<T>();
      T* made = GameObject::Create(name)->AddComponent<T>();
      ARDebugBAR::Log("[Singleton] An instance of " + SingletonTypeName<T>() + " is needed in the scene, so '" + name +
                 "' was created.");
      return made;
    }
    ARDebugBAR::Log("[Singleton] Using instance already created: " + found.front()->gameObject()->name());
    return found.front();
  }
};

}  // namespace pel
