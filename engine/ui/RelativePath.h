#pragma once
// Widgets name their parts (a slider's fill, a scroll view's content) by a path of object names
// from their own object, so a copy made by Instantiate finds its own parts rather than the
// template's. Segments are separated by "/"; ".." is the parent and "." the object itself.
#include <string>

#include "engine/core/GameObject.h"

namespace pel {

/// The transform at `path` from `from`; null when the path is empty or leads nowhere.
Transform* FindRelativeTransform(const Transform& from, const std::string& path);

/// The first T on the object at `path` from `from`; null when there is none.
template <class T>
T* FindRelative(const GameObject& from, const std::string& path) {
  Transform* t = FindRelativeTransform(from.transform(), path);
  return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

}  // namespace pel
