#include "navigation/PathMeshGenerator.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "navigation/PathCurve.h"
#include "ui/UIChildren.h"

namespace pel {

void PathMeshGenerator::Awake() {
  if (!m_Mesh) m_Mesh = std::make_shared<Mesh>();
  MeshFilter* filter = GetOrAddComponent<MeshFilter>(*gameObject());
  filter->mesh = m_Mesh;
  m_MeshFilter = Ref<MeshFilter>(filter);
  m_MeshRenderer = Ref<MeshRenderer>(GetOrAddComponent<MeshRenderer>(*gameObject()));
}

bool PathMeshGenerator::GeneratePath(std::span<const Vec3> points, Vec3 up) {
  if (points.size() < 2) return false;
  DropRepeatedPoints(points, control_);
  AddControlPoints(control_);
  CatmullRomCurvePoints(control_, std::max(m_minStepSize, m_StepSize), m_tension, smoothed_);
  if (m_Resample) {
    m_PathLength = ResampleCurve(smoothed_, std::max(m_minStepSize, m_ResampledStepSize), lengths_, resampled_);
  } else {
    resampled_ = smoothed_;
  }
  if (resampled_.size() < 2) return false;
  if (m_GenerateMesh) GenerateMesh(resampled_, up);
  return true;
}

void PathMeshGenerator::ClearMesh() {
  if (!m_Mesh) return;
  m_Mesh->vertices.clear();
  m_Mesh->uv.clear();
  m_Mesh->indices.clear();
  m_Mesh->RecalculateBounds();
}

void PathMeshGenerator::GenerateMesh(std::span<const Vec3> points, Vec3 up) {
  if (!m_Mesh) return;
  Mesh& mesh = *m_Mesh;
  ClearMesh();
  const size_t n = points.size();
  const Vec3 half(0.5f * m_PathWidth, 0, 0);
  Vec3 carried = up;
  for (size_t i = 0; i < n; ++i) {
    const Vec3 step = i + 1 < n ? points[i + 1] - points[i] : points[i] - points[i - 1];
    const float length = glm::length(step);
    const Vec3 forward = length > 0 ? step / length : Vec3(0);
    // The previous up made perpendicular to the new forward.
    if (i > 0) carried = glm::cross(forward, glm::cross(carried, forward));
    const Quat frame = LookRotation(forward, -carried);
    const float u = static_cast<float>(i) / static_cast<float>(n);
    mesh.vertices.push_back(points[i] + frame * -half);
    mesh.vertices.push_back(points[i] + frame * half);
    mesh.uv.emplace_back(u, 0);
    mesh.uv.emplace_back(u, 1);
  }
  for (uint32_t s = 0; s + 1 < n; ++s) {
    for (uint32_t index : {2 * s + 2, 2 * s, 2 * s + 1, 2 * s + 1, 2 * s + 3, 2 * s + 2}) mesh.indices.push_back(index);
  }
  mesh.RecalculateBounds();
}

std::shared_ptr<Component> PathMeshGenerator::Clone() const {
  auto copy = std::make_shared<PathMeshGenerator>(*this);
  copy->m_Mesh.reset();
  copy->m_MeshFilter = {};
  copy->m_MeshRenderer = {};
  return copy;
}

}  // namespace pel
