#pragma once
// The route drawn on the floor: its corners smoothed by a centripetal spline, resampled at even
// spacing, cut to the first stretch ahead of the user and extruded into a flat ribbon mesh. The
// cut's last point is the guide character's goal (`PathMgr::lineEndPoint`) while the ribbon is
// shown.
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace pel {

class NavigationPath : public Behaviour<NavigationPath> {
 public:
  /// Points drawn: about 1.8 m of route at the default spacing.
  static constexpr size_t kDrawnPoints = 10;

  /// Ribbon width (m).
  float pathWidth = 0.3f;
  /// Spacing of the spline's samples (m).
  float m_StepSize = 0.2f;
  /// Spacing after resampling (m).
  float m_ResampledStepSize = 0.2f;
  bool m_Resample = true;
  bool m_GenerateMesh = true;
  /// Exponent of the knot spacing (0.5: centripetal).
  float m_tension = 0.5f;
  /// Lower bound of both spacings (m).
  float m_minStepSize = 0.1f;
  /// Rebuilt in place at each drawing; made at creation when not set.
  std::shared_ptr<Mesh> m_Mesh;
  Ref<MeshFilter> m_MeshFilter;
  Ref<MeshRenderer> m_MeshRenderer;
  /// Length of the last smoothed polyline (m).
  float m_PathLength = 0;

  void Awake() override;
  /// Rebuilds the ribbon from `points` (world space, `up` the world's up). False, with the mesh
  /// and the guide's goal as they were, when fewer than 2 points remain after smoothing and
  /// resampling. Allocates nothing once its lists have grown to the route's size.
  bool GeneratePath(std::span<const Vec3> points, Vec3 up = vec3::up);
  void ClearMesh();
  /// The points of the last drawing (at most kDrawnPoints).
  const std::vector<Vec3>& drawnPoints() const { return resampled_; }

  /// A copy with the settings and a mesh of its own.
  std::shared_ptr<Component> Clone() const override;

 private:
  void GenerateMesh(std::span<const Vec3> points, Vec3 up);

  std::vector<Vec3> control_;
  std::vector<Vec3> smoothed_;
  std::vector<Vec3> resampled_;
  std::vector<float> lengths_;
};

}  // namespace pel
