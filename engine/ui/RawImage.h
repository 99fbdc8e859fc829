#pragma once
// A texture shown directly (downloaded pictures, video frames), without a sprite.
#include <memory>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Rect.h"

namespace pel {

class RawImage : public Graphic {
 public:
  /// Shared with whoever made it; null draws the colour alone.
  std::shared_ptr<Texture> texture;
  /// The part of the texture shown, as fractions of its size from its bottom left.
  Rect uvRect{0, 0, 1, 1};

  /// Sizes the rectangle to the shown part's pixel size (anchors joined at anchorMin); no texture: nothing.
  void SetNativeSize();

  std::shared_ptr<Component> Clone() const override { return std::make_shared<RawImage>(*this); }
};

}  // namespace pel
