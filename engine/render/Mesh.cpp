/*
 * Fits a mesh's box around its vertices, and raises the revision even when there are none.
 */
#include "engine/render/Mesh.h"

namespace pel {

void Mesh::RecalculateBounds() {
  MarkChanged();
  if (vertices.empty()) {
    bounds = Bounds{};
    return;
  }
  Vec3 lo = vertices.front();
  Vec3 hi = lo;
  for (const Vec3& v : vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds.center = (lo + hi) * 0.5f;
  bounds.size = hi - lo;
}

}  // namespace pel
