/*
 * Turns route points into the ribbon mesh: GeneratePath cleans, smooths, resamples and cuts them
 * in member lists reused between calls, publishes the last point as the guide's goal, then has
 * GenerateMesh fill the mesh that Awake attached to the filter.
 */
#include "navigation/NavigationPath.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "navigation/PathCurve.h"
#include "navigation/PathMgr.h"
#include "ui/UIChildren.h"

namespace pel {

void NavigationPath::Awake() {
  if (!m_Mesh) m_Mesh = std::make_shared<Mesh>();
  MeshFilter* filter = GetOrAddComponent<MeshFilter>(*gameObject());
  filter->mesh = m_Mesh;
  m_MeshFilter = Ref<MeshFilter>(filter);
  m_MeshRenderer = Ref<MeshRenderer>(GetOrAddComponent<MeshRenderer>(*gameObject()));
}

bool NavigationPath::GeneratePath(std::span<const Vec3> points, Vec3 up) {
  if (points.size() < 2) return false;
  // Repeats go first, so that a route p0, p0, p1 counts as two points and receives the extra
  // control points.
  DropRepeatedPoints(points, control_);
  AddControlPoints(control_);
  CatmullRomCurvePoints(control_, std::max(m_minStepSize, m_StepSize), m_tension, smoothed_);
  if (m_Resample) {
    m_PathLength = ResampleCurve(smoothed_, std::max(m_minStepSize, m_ResampledStepSize), lengths_, resampled_);
  } else {
    resampled_ = smoothed_;
  }
  if (resampled_.size() < 2) return false;
  // A route of 25 samples keeps its first 10, and the goal below becomes the tenth.
  if (resampled_.size() > kDrawnPoints) resampled_.resize(kDrawnPoints);
  // Only a ribbon on show steers the guide: a stopped run's hidden one is redrawn every frame.
  PathMgr* manager = PathMgr::Instance();
  if (manager && gameObject()->activeInHierarchy()) manager->lineEndPoint = resampled_.back();
  if (m_GenerateMesh) GenerateMesh(resampled_, up);
  return true;
}

void NavigationPath::ClearMesh() {
  if (m_Mesh) ClearRibbon(*m_Mesh);
}

void NavigationPath::GenerateMesh(std::span<const Vec3> points, Vec3 up) {
  if (!m_Mesh) return;
  Mesh& mesh = *m_Mesh;
  ClearRibbon(mesh);
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    // The last point has no successor and reuses the segment before it, which requires at least
    // two points; GeneratePath ensures that.
    const Vec3 forward = i + 1 < n ? points[i + 1] - points[i] : points[i] - points[i - 1];
    // The ribbon's cross-sections are framed with the negated up, as the drawn texture expects.
    const Quat frame = LookRotation(forward, -up);
    // Dividing by n keeps u below 1: ten points run from 0 to 0.9.
    const float u = static_cast<float>(i) / static_cast<float>(n);
    AddRibbonSection(mesh, points[i], frame, pathWidth, u);
  }
  CloseRibbon(mesh);
}

// Without the reset both objects would draw into one mesh; Awake makes a new one when it finds
// none.
std::shared_ptr<Component> NavigationPath::Clone() const {
  auto copy = std::make_shared<NavigationPath>(*this);
  copy->m_Mesh.reset();
  copy->m_MeshFilter = {};
  copy->m_MeshRenderer = {};
  return copy;
}

}  // namespace pel
