/*
 * Copies each mesh found under a root into its own source, baking the object's matrix into the
 * vertices while the indices stay local to that source.
 */
#include "engine/nav/NavMeshSources.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"

namespace pel {

std::vector<NavMeshSource> CollectNavMeshSources(const GameObject& root, bool includeInactive) {
  std::vector<NavMeshSource> sources;
  for (const MeshFilter* filter : root.GetComponentsInChildren<MeshFilter>(includeInactive)) {
    if (!filter->mesh || filter->mesh->indices.empty()) continue;
    const Mesh& mesh = *filter->mesh;
    const Mat4& toWorld = filter->transform().localToWorldMatrix();
    NavMeshSource source;
    source.vertices.reserve(mesh.vertices.size());
    for (Vec3 v : mesh.vertices) source.vertices.emplace_back(toWorld * Vec4(v, 1));
    source.indices = mesh.indices;
    // A mirroring transform turns the triangles over; swap two corners to keep their fronts.
    if (glm::determinant(Mat3(toWorld)) < 0) {
      // Swapping the last two corners turns (0, 1, 2) into (0, 2, 1); the bound i + 2 keeps an
      // incomplete last triple untouched.
      for (size_t i = 0; i + 2 < source.indices.size(); i += 3) std::swap(source.indices[i + 1], source.indices[i + 2]);
    }
    sources.push_back(std::move(source));
  }
  return sources;
}

}  // namespace pel
