#pragma once
// The component that draws an object's mesh with materials. A mesh made of several parts keeps
// one material per part, each part a range of the mesh's indices.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace pel {

/// A part of a mesh: `indexCount` indices from `firstIndex`, drawn with one material.
struct SubMesh {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

class MeshRenderer : public Behaviour<MeshRenderer> {
 public:
  /// One per part, in part order; shared with copies made by Instantiate.
  std::vector<std::shared_ptr<Material>> materials;
  /// Index ranges of the parts; empty means one part covering the whole mesh.
  std::vector<SubMesh> subMeshes;

  /// The first material, or null when there is none.
  Material* material() const { return materials.empty() ? nullptr : materials.front().get(); }
  /// Replaces the first material (adds it when there is none).
  void SetMaterial(std::shared_ptr<Material> m) {
    if (materials.empty()) {
      materials.push_back(std::move(m));
    } else {
      materials.front() = std::move(m);
    }
  }
};

}  // namespace pel
