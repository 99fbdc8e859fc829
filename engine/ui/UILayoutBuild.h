#pragma once
// Inside the UI layout loader: what the component builders share.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/RelativePath.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UILayoutFields.h"

namespace pel {

/// One load's resolver, the part paths to check once the tree is whole, and the warnings to
/// log if the load succeeds.
struct LayoutContext {
  struct PathCheck {
    std::string where;
    std::string key;
    std::string path;
    const GameObject* from;
    const char* typeName;
    std::function<bool(const GameObject&)> has;
  };

  const UILayoutResolver& resolver;
  /// The load's fault, shared by every reader (LayoutFields).
  std::string& error;
  std::vector<PathCheck> checks;
  std::vector<std::string> warnings;

  /// Notes that `path` (read from `key`) must lead from `from` to an object with a T; an empty
  /// path is none and needs nothing.
  template <class T>
  void ExpectPart(const LayoutFields& fields, const char* key, const std::string& path, const GameObject& from,
                  const char* typeName) {
    if (path.empty()) return;
    checks.push_back({fields.where(), key, path, &from, typeName,
                      [](const GameObject& o) { return o.GetComponent<T>() != nullptr; }});
  }
};

/// Adds a component of one kind to `object` with the settings read through `fields`.
using ComponentBuilder = Component* (*)(LayoutFields& fields, GameObject& object, LayoutContext& context);

/// The builder of a component kind ("Image", "Button", ...); null for an unknown kind.
ComponentBuilder FindComponentBuilder(const std::string& kind);

// The builders, by family.
Component* BuildCanvas(LayoutFields& fields, GameObject& object, LayoutContext& context);
Component* BuildRectMask(LayoutFields& fields, GameObject& object, LayoutContext& context);
Component* BuildImage(LayoutFields& fields, GameObject& object, LayoutContext& context);
Component* BuildRawImage(LayoutFields& fields, GameObject& object, LayoutContext& context);
Component* BuildText(LayoutFields& fields, GameObject& object, LayoutContext& context);
Component* BuildButton(LayoutFields& fields, GameObject& object, LayoutContext& context);
Component* BuildToggle(LayoutFields& fields, GameObject& object, LayoutContext& context);
Component* BuildToggleGroup(LayoutFields& fields, GameObject& object, LayoutContext& context);
Component* BuildSlider(LayoutFields& fields, GameObject& object, LayoutContext& context);
Component* BuildScrollRect(LayoutFields& fields, GameObject& object, LayoutContext& context);
Component* BuildInputField(LayoutFields& fields, GameObject& object, LayoutContext& context);
Component* BuildEventSystem(LayoutFields& fields, GameObject& object, LayoutContext& context);
Component* BuildAnimator(LayoutFields& fields, GameObject& object, LayoutContext& context);

}  // namespace pel
