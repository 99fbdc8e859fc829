#pragma once
// Axis-aligned rectangles, in screen pixels or layout units, with the origin at the bottom left.
#include "engine/math/Math.h"

namespace pel {

struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width / 2, y + height / 2}; }

  /// True when `p` lies inside; the minimum edges count as inside, the maximum edges do not.
  bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }

  /// The rectangle spanning two corners given in any order.
  static Rect FromCorners(Vec2 a, Vec2 b) {
    Vec2 lo = glm::min(a, b);
    Vec2 hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
  /// The overlap of `a` and `b`; zero-sized when they do not meet.
  static Rect Intersect(const Rect& a, const Rect& b) {
    Vec2 lo = glm::max(a.min(), b.min());
    Vec2 hi = glm::max(lo, glm::min(a.max(), b.max()));
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
};

}  // namespace pel
