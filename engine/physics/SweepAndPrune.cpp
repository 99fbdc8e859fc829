#include "engine/physics/SweepAndPrune.h"

#include <cfloat>
#include <cmath>

namespace pel {

SweepBox BoundingBox(const WorldShape& shape, uint32_t id) {
  Vec3 reach(shape.radius);
  if (shape.kind == WorldShape::Kind::Box) {
    reach = Vec3(0);
    for (int k = 0; k < 3; ++k) reach += glm::abs(shape.axes[k]) * shape.halfExtents[k];
  }
  // The exact tests round at about 1e-7 of the sizes and distances involved.
  Vec3 pad = (glm::abs(shape.center) + reach) * 1e-5f + Vec3(FLT_MIN);
  SweepBox box{shape.center - reach - pad, shape.center + reach + pad, id};
  // A shape that is not finite is left to the exact test, which decides for it as for any other.
  auto finite = [](Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  if (!finite(box.low) || !finite(box.high)) {
    box.low = Vec3(-INFINITY);
    box.high = Vec3(INFINITY);
  }
  return box;
}

}  // namespace pel
