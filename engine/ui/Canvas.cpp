/*
 * Finds out whether a canvas is a root and how many screen pixels its layout unit takes.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace pel {

Vec2 Canvas::screenSize() {
  if (!World::Exists()) return {1080, 2340};
  const Input& input = World::Get().input();
  return {static_cast<float>(input.screenWidth()), static_cast<float>(input.screenHeight())};
}

bool Canvas::isRootCanvas() const {
  const Transform* parent = transform().parent();
  // The search starts at the parent because it would otherwise find this canvas itself.
  return !parent || !parent->gameObject()->GetComponentInParent<Canvas>();
}

float Canvas::ScreenScale() const {
  constexpr float kSmallest = 0.01f;
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) return std::max(kSmallest, scaleFactor);
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  Vec2 screen = screenSize();
  // Blending the logarithms keeps a screen twice as wide and half as high at scale 1 for 0.5.
  float byWidth = std::log2(screen.x / referenceResolution.x);
  float byHeight = std::log2(screen.y / referenceResolution.y);
  // A screen of twice the reference width and equal height gives 1 and 0; blended at 0.5, the
  // scale is about 1.41.
  return std::max(kSmallest, std::exp2(Lerp(byWidth, byHeight, matchWidthOrHeight)));
}

}  // namespace pel
