/*
 * Computes where a layout rectangle lies on the screen. ComputeFrame climbs recursively to a root
 * canvas, or to the topmost rectangle of an unbroken chain, and builds each frame from its
 * parent's: pivot point, scale, rectangle around the pivot, and angle. Nothing is cached here, so
 * each query repeats the climb and sees current values.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace pel {
namespace {

Vec2 PlanarScale(const Transform& t) {
  Vec3 s = t.localScale();
  return {s.x, s.y};
}

Rect AroundPivot(Vec2 pivot, Vec2 size) { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }

// A scale of zero yields 0 here and not an infinite value.
float Divide(float a, float b) { return b != 0 ? a / b : 0; }

Vec2 Turned(Vec2 v, float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

float OwnAngle(const Transform& t) { return glm::radians(t.localEulerAngles().z); }

}  // namespace

RectTransform* RectTransform::parentRect() const {
  const Transform* parent = transform().parent();
  // Only the direct parent counts; a plain Transform in between makes ParentFrame fall back to the
  // screen.
  return parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
}

bool RectTransform::IsRootCanvas() const {
  const Canvas* canvas = GetComponent<Canvas>();
  return canvas && canvas->isRootCanvas();
}

RectTransform::Frame RectTransform::ParentFrame() const {
  if (const RectTransform* parent = parentRect()) return parent->ComputeFrame();
  Vec2 screen = Canvas::screenSize();
  return {{0, 0}, {1, 1}, {0, 0, screen.x, screen.y}};
}

RectTransform::Frame RectTransform::ComputeFrame() const {
  if (IsRootCanvas()) {
    Vec2 screen = Canvas::screenSize();
    float scale = GetComponent<Canvas>()->ScreenScale();
    // A root canvas ignores its anchors and sizeDelta. At scale 2, a screen 2160 pixels wide is
    // 1080 units.
    return {pivot * screen, scale * PlanarScale(transform()), AroundPivot(pivot, screen / scale), OwnAngle(transform())};
  }
  Frame parent = ParentFrame();
  Vec2 span = anchorMax - anchorMin;
  // In a parent 1000 wide, anchors 0 and 1 with sizeDelta -40 give 960.
  Vec2 size = parent.local.size() * span + sizeDelta;
  Vec2 anchorPoint = parent.local.min() + parent.local.size() * (anchorMin + span * pivot);
  // The offset is scaled and turned by the parent alone; this object's own scale and angle act
  // around its pivot and do not move it.
  Vec2 origin = parent.origin + Turned(parent.scale * (anchorPoint + anchoredPosition), parent.angle);
  return {origin, parent.scale * PlanarScale(transform()), AroundPivot(pivot, size), parent.angle + OwnAngle(transform())};
}

Rect RectTransform::rect() const { return ComputeFrame().local; }

Rect RectTransform::worldRect() const {
  Frame f = ComputeFrame();
  // The corners are placed without this frame's angle. A negative scale swaps them, which
  // FromCorners puts back in order.
  return Rect::FromCorners(f.origin + f.scale * f.local.min(), f.origin + f.scale * f.local.max());
}

Vec2 RectTransform::screenScale() const { return ComputeFrame().scale; }

Vec2 RectTransform::pivotScreenPoint() const { return ComputeFrame().origin; }

float RectTransform::screenAngle() const { return glm::degrees(ComputeFrame().angle); }

Vec2 RectTransform::ScreenToAnchoredDelta(Vec2 screenDelta) const {
  if (IsRootCanvas()) return {0, 0};
  Frame parent = ParentFrame();
  // Undoes the parent's turn first, then its scale: at scale 2 without a turn, 30 pixels become 15
  // units.
  Vec2 local = Turned(screenDelta, -parent.angle);
  return {Divide(local.x, parent.scale.x), Divide(local.y, parent.scale.y)};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  auto i = static_cast<int>(axis);
  float parentSize = ParentFrame().local.size()[i];
  // Solves ComputeFrame's size formula for sizeDelta: size 300 in a parent of 1000 with anchors 0
  // and 0.5 needs -200.
  sizeDelta[i] = size - parentSize * (anchorMax[i] - anchorMin[i]);
}

}  // namespace pel
