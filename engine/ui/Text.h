#pragma once
// A text drawn in the layout rectangle. Texts are UTF-8; lengths that matter to callers are
// counted in UTF-16 units (engine/text/Utf16.h).
#include <string>

#include "engine/ui/Graphic.h"

namespace pel {

/// Where the text sits in its rectangle.
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

/// What a line longer than the rectangle does: break onto the next line, or run on past the edge.
enum class HorizontalWrapMode { Wrap, Overflow };

class Text : public Graphic {
 public:
  /// UTF-8.
  std::string text;
  /// In layout units.
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;

  std::shared_ptr<Component> Clone() const override { return std::make_shared<Text>(*this); }
};

}  // namespace pel
