#pragma once
// Layout rectangles. Each UI element's rectangle is placed inside its parent's: the anchors mark
// fractions of the parent's rectangle (equal anchors: a point; different ones: a stretch),
// sizeDelta is the size beyond what the anchors span, and anchoredPosition moves the pivot away
// from the anchor point. A root canvas's rectangle is the screen. The object's transform adds
// its scale (about the pivot) and its turn about the screen axis: children are placed in the
// turned frame (a knife stuck in a turning disc turns with it), while each rectangle itself is
// drawn and hit upright. The transform's position is not used for UI.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/Rect.h"

namespace pel {

class RectTransform : public Behaviour<RectTransform> {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  /// Fractions of the parent's rectangle, (0, 0) at its bottom left and (1, 1) at its top right.
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  /// The point that anchoredPosition places and scale turns about, as fractions of this rectangle.
  Vec2 pivot{0.5f, 0.5f};
  /// The pivot's offset from the anchor point, in the parent's layout units.
  Vec2 anchoredPosition{0, 0};
  /// Size minus the part of the parent's size that the anchors span, in layout units.
  Vec2 sizeDelta{100, 100};

  /// This rectangle in its own layout units, with the pivot at (0, 0); width and height are its size.
  Rect rect() const;
  /// Where this rectangle lies on the screen, in pixels from the bottom left.
  Rect worldRect() const;
  /// Screen pixels per layout unit of this rectangle, along x and y.
  Vec2 screenScale() const;
  /// Where the pivot lies on the screen, in pixels from the bottom left.
  Vec2 pivotScreenPoint() const;
  /// The turn about the screen axis, own and inherited, in degrees (counter-clockwise).
  float screenAngle() const;
  /// The change of anchoredPosition that moves this rectangle by `screenDelta` pixels (zero for a
  /// root canvas, which the screen places).
  Vec2 ScreenToAnchoredDelta(Vec2 screenDelta) const;
  /// Makes the size along `axis` `size` layout units, keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  /// The rectangle on the parent object; null when the parent has none (then the screen is used).
  RectTransform* parentRect() const;

 private:
  /// A rectangle's placement: screen point of its pivot, pixels per unit, local rectangle,
  /// turn in radians.
  struct Frame {
    Vec2 origin;
    Vec2 scale;
    Rect local;
    float angle = 0;
  };
  Frame ComputeFrame() const;
  Frame ParentFrame() const;
  bool IsRootCanvas() const;
};

}  // namespace pel
