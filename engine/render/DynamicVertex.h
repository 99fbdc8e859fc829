#pragma once
// Vertices of geometry rebuilt every frame (line ribbons, particle quads): world position,
// texture coordinates from the bottom left, colour.
#include "engine/math/Math.h"

namespace pel {

struct DynamicVertex {
  Vec3 position;
  Vec2 uv;
  Vec4 color;
};

}  // namespace pel
