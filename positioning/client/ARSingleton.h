#pragma once
// The singleton base of the positioning package's scene components:
//   class HttpTaskUtility : public ARSingleton<HttpTaskUtility> { ... };
// Instance() takes the scene's component of type T, or makes a persistent object
// "[singleton] <type>" holding one. Its state lives with the world, so a new world starts fresh.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "positioning/engine/ARDebugBAR.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace pel {

/// The full name of a type ("pel::HttpTaskUtility").
template <class T>
std::string SingletonTypeName() {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                                    std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(typeid(T).name());
}

template <class T>
class ARSingleton : public Behaviour<T> {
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

  void OnDestroy() override { ARDebugBAR::Log(SingletonTypeName<T>() + " is destroyed"); }

 private:
  struct State {
    explicit State(World& world) {
      world.application().AddQuitListener([this] {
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
      GameObject* holder = GameObject::Create(name);
      T* made = holder->AddComponent<T>();
      GameObject::DontDestroyOnLoad(holder);
      ARDebugBAR::Log("[Singleton] An instance of " + SingletonTypeName<T>() + " is needed in the scene, so '" + name +
                 "' was created with DontDestroyOnLoad.");
      return made;
    }
    ARDebugBAR::Log("[Singleton] Using instance already created: " + found.front()->gameObject()->name());
    return found.front();
  }
};

}  // namespace pel
