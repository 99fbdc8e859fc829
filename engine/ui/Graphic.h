#pragma once
// Base of everything a canvas draws. A graphic covers its object's layout rectangle; the event
// system hits only graphics that are raycast targets.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace pel {

class Canvas;
class RectTransform;

class Graphic : public Component {
 public:
  /// RGBA, each 0 to 1; multiplies the picture (or is the colour where there is none).
  Vec4 color{1, 1, 1, 1};
  /// Whether taps hit this graphic (whatever its colour or alpha).
  bool raycastTarget = true;

  /// The layout rectangle on this object; null when it has none (then nothing is drawn or hit).
  RectTransform* rectTransform() const;
  /// The nearest canvas on this object or above; null outside every canvas.
  Canvas* canvas() const;
};

}  // namespace pel
