#pragma once
// A sprite (or, without one, a plain colour) stretched over the layout rectangle.
#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace pel {

class Image : public Graphic {
 public:
  enum class Type {
    /// The sprite stretched over the whole rectangle.
    Simple,
    /// Nine-slicing: corners keep their size, edges stretch along, the middle both ways.
    Sliced,
  };
  /// Shared with whoever made it; null draws the colour alone.
  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;

  /// Sizes the rectangle to the sprite's pixel size (anchors joined at anchorMin); no sprite: nothing.
  void SetNativeSize();

  std::shared_ptr<Component> Clone() const override { return std::make_shared<Image>(*this); }
};

}  // namespace pel
