#pragma once
// The twin of NavigationPath without the cut: the whole smoothed route becomes the ribbon, each
// cross-section's up carried along from the previous one so that the strip twists smoothly on
// routes that climb. It publishes no goal for the guide.
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace pel {

class PathMeshGenerator : public Behaviour<PathMeshGenerator> {
 public:
  float m_PathWidth = 0.4f;
  float m_StepSize = 0.25f;
  float m_ResampledStepSize = 0.25f;
  bool m_Resample = true;
  bool m_GenerateMesh = true;
  float m_tension = 0.5f;
  float m_minStepSize = 0.1f;
  std::shared_ptr<Mesh> m_Mesh;
  Ref<MeshFilter> m_MeshFilter;
  Ref<MeshRenderer> m_MeshRenderer;
  float m_PathLength = 0;

  void Awake() override;
  /// Rebuilds the ribbon from `points`; false, the mesh as it was, with fewer than 2 points left.
  bool GeneratePath(std::span<const Vec3> points, Vec3 up = vec3::up);
  void ClearMesh();
  std::shared_ptr<Component> Clone() const override;

 private:
  void GenerateMesh(std::span<const Vec3> points, Vec3 up);

  std::vector<Vec3> control_;
  std::vector<Vec3> smoothed_;
  std::vector<Vec3> resampled_;
  std::vector<float> lengths_;
};

}  // namespace pel
