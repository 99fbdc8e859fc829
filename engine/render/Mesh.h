#pragma once
// Triangle meshes and the component that puts one on an object.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace pel {

/// An axis-aligned box: centre and full size.
struct Bounds {
  Vec3 center{0, 0, 0};
  Vec3 size{0, 0, 0};
  Vec3 min() const { return center - size * 0.5f; }
  Vec3 max() const { return center + size * 0.5f; }
};

struct Mesh {
  std::string name;
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<Vec2> uv;
  /// Three indices per triangle, clockwise seen from the front (left-handed).
  std::vector<uint32_t> indices;
  Bounds bounds;
  /// Raised whenever the vertices or triangles change (RecalculateBounds does it), so the
  /// renderer uploads the mesh again.
  uint32_t revision = 0;

  /// Sets `bounds` to the box around the vertices (empty at the origin when there are none).
  void RecalculateBounds();
  void MarkChanged() { ++revision; }
};

/// The mesh shown by an object; copies made by Instantiate share it.
class MeshFilter : public Behaviour<MeshFilter> {
 public:
  std::shared_ptr<Mesh> mesh;
};

}  // namespace pel
