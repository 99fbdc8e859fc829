#pragma once
// Finding the parts of a panel or tips by the names the authored UI gives them.
#include <string>

#include "engine/core/GameObject.h"

namespace pel {

/// The first object named `name` below `root`, nearer levels first; null when there is none.
Transform* FindDescendant(const Transform& root, const std::string& name);

/// The T on the object named `name` below `root`; null when either is missing.
template <class T>
T* FindInDescendants(const Transform& root, const std::string& name) {
  Transform* found = FindDescendant(root, name);
  return found ? found->gameObject()->GetComponent<T>() : nullptr;
}

/// The T on `object`, attached first when it has none.
template <class T>
T* GetOrAddComponent(GameObject& object) {
  if (T* existing = object.GetComponent<T>()) return existing;
  return object.AddComponent<T>();
}

}  // namespace pel
