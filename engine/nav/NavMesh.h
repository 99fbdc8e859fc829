#pragma once
// The walkable surface of a floor, built once from world-space triangles, and the route queries
// over it. Lengths are metres, angles degrees, points world space (y up). A point off the surface
// snaps to the nearest polygon within the settings' snap box; farther away there is no route.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace pel {

/// How a navigation mesh is built; the defaults suit people walking an indoor floor.
struct NavMeshSettings {
  /// Clearance kept from edges and obstacles (m).
  float agentRadius = 0.3f;
  /// Headroom a place needs to be walkable (m).
  float agentHeight = 1.8f;
  /// Highest step walked up or down without a ramp (m).
  float agentMaxClimb = 0.4f;
  /// Steepest walkable slope (degrees, below 90).
  float agentMaxSlope = 45;
  /// Horizontal size of the voxels the triangles are sampled into (m); smaller is finer and slower.
  float cellSize = 0.15f;
  /// Vertical voxel size (m); route corners sit up to this far above the triangles.
  float cellHeight = 0.05f;
  /// Walkable islands smaller than this are dropped (m²).
  float minRegionArea = 1;
  /// Regions smaller than this merge into a neighbour when they can (m²).
  float mergeRegionArea = 10;
  /// Longest polygon edge along the outline (m; 0: no limit).
  float maxEdgeLength = 12;
  /// How far the simplified outline may stray from the voxel outline (m).
  float maxEdgeError = 0.2f;
  /// Spacing of height samples on the surface detail (m; below cellSize: polygons only).
  float detailSampleDistance = 0.9f;
  /// Largest height error allowed in the surface detail (m).
  float detailSampleMaxError = 0.05f;
  /// Half size of the box, along x and z, searched for the surface around an off-mesh point (m).
  float snapHorizontal = 1;
  /// Half size of that box along y (m); a phone held 1.5 m above the floor still snaps.
  float snapVertical = 2;
};

/// One triangle mesh in world space: three indices per triangle, clockwise seen from above (the
/// front of an engine mesh facing up), as CollectNavMeshSources gives them.
struct NavMeshSource {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
};

enum class NavPathStatus {
  /// The route reaches the (snapped) end.
  Ok,
  /// The end cannot be reached; the route leads to the reachable point nearest to it.
  Partial,
  /// Start or end is not within the snap box of the surface.
  NoRoute,
};

struct NavPathResult {
  NavPathStatus status = NavPathStatus::NoRoute;
  /// Corners written.
  int cornerCount = 0;
  /// The route had more corners than the buffer held; the first ones were written.
  bool truncated = false;
};

class NavMesh {
 public:
  /// Builds from the triangles of `sources`; null with `error` set (one line for the log) when
  /// there are no triangles, an index is out of range, the settings are unsound or nothing is
  /// walkable.
  static std::shared_ptr<NavMesh> Build(std::span<const NavMeshSource> sources, const NavMeshSettings& settings,
                                        std::string& error);

  /// The mesh that agents of the current world use when none is set on them (null: none).
  static std::shared_ptr<NavMesh> Active();
  /// Makes `mesh` the current world's active mesh (null clears it); the world shares ownership.
  static void SetActive(std::shared_ptr<NavMesh> mesh);

  /// Sum of the straight segments between consecutive corners (m).
  static float PathLength(std::span<const Vec3> corners);

  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  const NavMeshSettings& settings() const { return settings_; }

  /// The route from `start` to `end` (both snapped onto the surface) as corners from the snapped
  /// start to the snapped end, into the caller's buffer of `maxCorners`; allocates nothing.
  NavPathResult FindPath(Vec3 start, Vec3 end, Vec3* corners, int maxCorners) const;
  /// The same route into `corners` (replaced; empty when there is no route), never truncated.
  NavPathStatus FindPath(Vec3 start, Vec3 end, std::vector<Vec3>& corners) const;
  /// The surface point nearest to `point` no farther than `maxDistance` (m), or none.
  std::optional<Vec3> SamplePosition(Vec3 point, float maxDistance) const;
  /// `point` snapped onto the surface within the settings' snap box, or none.
  std::optional<Vec3> Snap(Vec3 point) const;

 private:
  struct Detour;
  NavMesh(NavMeshSettings settings, std::unique_ptr<Detour> detour);

  NavMeshSettings settings_;
  std::unique_ptr<Detour> detour_;
};

}  // namespace pel
