#pragma once
// UI layouts: a JSON text describing a tree of UI objects with their layout rectangles,
// components and settings, turned into a template to instantiate. The format is described in
// docs/ui-layout.md.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"

namespace pel {

/// How pictures named in a layout are found. Either function may be empty; a name that
/// resolves to null leaves the image without a picture (logged as a warning).
struct UILayoutResolver {
  std::function<std::shared_ptr<Sprite>(const std::string& name)> sprite;
  std::function<std::shared_ptr<Texture>(const std::string& name)> texture;
};

/// The template (owned by the caller; instantiate it to use it) described by `jsonText`; null,
/// with one error line naming the fault and where it is, when the text is refused. Nothing is
/// half built: a refused text leaves no objects behind. Needs no world.
std::shared_ptr<GameObject> LoadUILayout(const std::string& jsonText, const UILayoutResolver& resolver = {});

}  // namespace pel
