/*
 * Builds a ribbon over a route's full length, using the shared curve steps and lists that are kept
 * between calls. GeneratePath fills those lists in order and passes the last to GenerateMesh,
 * which orients each section from the one before, so sections must be built from first to last.
 * The mesh comes from Awake unless one was already set.
 */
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
  // Tested before GenerateMesh, which clears the old ribbon and reads points[i - 1] at the end.
  if (resampled_.size() < 2) return false;
  if (m_GenerateMesh) GenerateMesh(resampled_, up);
  return true;
}

void PathMeshGenerator::ClearMesh() {
  if (m_Mesh) ClearRibbon(*m_Mesh);
}

void PathMeshGenerator::GenerateMesh(std::span<const Vec3> points, Vec3 up) {
  if (!m_Mesh) return;
  Mesh& mesh = *m_Mesh;
  ClearRibbon(mesh);
  const size_t n = points.size();
  // The first section takes up unchanged; later ones lose only the part along their forward. From
  // (0, 1, 0), forward (0, 0.6, 0.8) gives (0, 0.64, -0.48).
  Vec3 carried = up;
  for (size_t i = 0; i < n; ++i) {
    const Vec3 step = i + 1 < n ? points[i + 1] - points[i] : points[i] - points[i - 1];
    const float length = glm::length(step);
    // Unit length matters because the double cross product scales with forward's squared length.
    const Vec3 forward = length > 0 ? step / length : Vec3(0);
    // The previous up made perpendicular to the new forward.
    if (i > 0) carried = glm::cross(forward, glm::cross(carried, forward));
    const Quat frame = LookRotation(forward, -carried);
    const float u = static_cast<float>(i) / static_cast<float>(n);
    AddRibbonSection(mesh, points[i], frame, m_PathWidth, u);
  }
  CloseRibbon(mesh);
}

std::shared_ptr<Component> PathMeshGenerator::Clone() const {
  auto copy = std::make_shared<PathMeshGenerator>(*this);
  // Without this reset the copy would rebuild the original's mesh.
  copy->m_Mesh.reset();
  copy->m_MeshFilter = {};
  copy->m_MeshRenderer = {};
  return copy;
}

}  // namespace pel
