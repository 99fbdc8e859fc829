#pragma once
// A picture for an Image: a texture and the part of it that is shown.
#include <memory>
#include <string>

#include "engine/render/Texture.h"
#include "engine/ui/Rect.h"

namespace pel {

struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  /// The part of the texture shown, in pixels from the texture's bottom left.
  Rect rect;
  /// Edges kept unstretched by a sliced Image, in pixels: left, bottom, right, top.
  Vec4 border{0, 0, 0, 0};

  /// A sprite showing the whole of `texture` (named after it); null when the texture is null.
  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture) {
    if (!texture) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->name = texture->name;
    sprite->rect = {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
    sprite->texture = std::move(texture);
    return sprite;
  }
};

}  // namespace pel
