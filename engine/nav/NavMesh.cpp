/*
 * Answers route and snapping queries by wrapping a single Detour tile. Build has BuildNavMeshTile
 * make the tile's bytes, then sets up a Detour mesh over them and a query object over that mesh.
 * Queries first snap their points to polygons through Detour::Nearest; FindPath then searches for
 * a chain of polygons and pulls a straight line through it to get corners. The active mesh is kept
 * in a service of the current world, so without a world there is none.
 */
#include "engine/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <array>
#include <cmath>
#include <new>

#include "engine/core/World.h"
#include "engine/nav/NavMeshBuilder.h"

namespace pel {

static_assert(sizeof(Vec3) == 3 * sizeof(float), "corners are handed to Detour as packed float triples");

namespace {

// Limits how much of the mesh one search can visit; a search that runs out of nodes may end in a
// partial route.
constexpr int kMaxSearchNodes = 8192;
// A fixed limit lets FindPath keep the polygon list on the stack.
constexpr int kMaxRoutePolygons = 2048;
// A straight route has at most about two corners per polygon it crosses.
constexpr size_t kMaxCorners = 4 * kMaxRoutePolygons;

/// The current world's active mesh.
struct ActiveNavMeshSlot {
  explicit ActiveNavMeshSlot(World&) {}
  std::shared_ptr<NavMesh> mesh;
};

bool Finite(Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

/// Half size of the box searched around an off-mesh point.
Vec3 SnapBox(const NavMeshSettings& s) { return Vec3(s.snapHorizontal, s.snapVertical, s.snapHorizontal); }

}  // namespace

// The query points to the mesh and the mesh into `tile`. Members are destroyed in reverse order,
// so keep them declared in this one.
struct NavMesh::Detour {
  struct FreeMesh {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
  };
  struct FreeQuery {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
  };

  std::vector<unsigned char> tile;  // Detour links its polygons inside this buffer
  std::unique_ptr<dtNavMesh, FreeMesh> mesh;
  std::unique_ptr<dtNavMeshQuery, FreeQuery> query;
  dtQueryFilter filter;

  /// The polygon nearest to `p` within the box of half size `half`, and the point on it.
  bool Nearest(Vec3 p, Vec3 half, dtPolyRef& ref, Vec3& on) const {
    ref = 0;
    if (!Finite(p)) return false;
    dtStatus status = query->findNearestPoly(&p.x, &half.x, &filter, &ref, &on.x);
    // Detour also reports success when the box holds no polygon, leaving `ref` at 0, so both are
    // checked.
    return dtStatusSucceed(status) && ref != 0;
  }
};

std::shared_ptr<NavMesh> NavMesh::Build(std::span<const NavMeshSource> sources, const NavMeshSettings& settings,
                                        std::string& error) {
  try {
    auto detour = std::make_unique<Detour>();
    if (!BuildNavMeshTile(sources, settings, detour->tile, error)) return nullptr;
    detour->mesh.reset(dtAllocNavMesh());
    detour->query.reset(dtAllocNavMeshQuery());
    // The last argument of the mesh's init, 0, leaves the buffer owned by `tile`. The bytes must
    // stay where they are from here on, which holds because NavMesh takes over the pointer to
    // Detour and not its contents.
    if (!detour->mesh || !detour->query ||
        dtStatusFailed(detour->mesh->init(detour->tile.data(), static_cast<int>(detour->tile.size()), 0)) ||
        dtStatusFailed(detour->query->init(detour->mesh.get(), kMaxSearchNodes))) {
      error = "navigation mesh: the query structures could not be made";
      return nullptr;
    }
    return std::shared_ptr<NavMesh>(new NavMesh(settings, std::move(detour)));
  } catch (const std::bad_alloc&) {
    error = "navigation mesh: out of memory";
    return nullptr;
  }
}

NavMesh::NavMesh(NavMeshSettings settings, std::unique_ptr<Detour> detour)
    : settings_(settings), detour_(std::move(detour)) {}

NavMesh::~NavMesh() = default;

std::shared_ptr<NavMesh> NavMesh::Active() {
  return World::Exists() ? World::Get().Service<ActiveNavMeshSlot>().mesh : nullptr;
}

void NavMesh::SetActive(std::shared_ptr<NavMesh> mesh) {
  if (World::Exists()) World::Get().Service<ActiveNavMeshSlot>().mesh = std::move(mesh);
}

float NavMesh::PathLength(std::span<const Vec3> corners) {
  float length = 0;
  for (size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
  return length;
}

// Invalid buffers and points that do not snap leave the default result: NoRoute with no corners.
NavPathResult NavMesh::FindPath(Vec3 start, Vec3 end, Vec3* corners, int maxCorners) const {
  NavPathResult result;
  dtPolyRef startRef = 0, endRef = 0;
  Vec3 from, to;
  if (!corners || maxCorners <= 0 || !detour_->Nearest(start, SnapBox(settings_), startRef, from) ||
      !detour_->Nearest(end, SnapBox(settings_), endRef, to)) {
    return result;
  }
  std::array<dtPolyRef, kMaxRoutePolygons> polygons;
  int polygonCount = 0;
  dtStatus found = detour_->query->findPath(startRef, endRef, &from.x, &to.x, &detour_->filter, polygons.data(),
                                            &polygonCount, kMaxRoutePolygons);
  if (dtStatusFailed(found) || polygonCount == 0) return result;
  int count = 0;
  // Corners go straight into the caller's array as floats. The end is clamped to the last polygon
  // of the chain, so a partial route stops there instead of at `to`.
  dtStatus straight = detour_->query->findStraightPath(&from.x, &to.x, polygons.data(), polygonCount, &corners->x,
                                                       nullptr, nullptr, &count, maxCorners);
  if (dtStatusFailed(straight)) return result;
  result.status = dtStatusDetail(found, DT_PARTIAL_RESULT) ? NavPathStatus::Partial : NavPathStatus::Ok;
  result.cornerCount = count;
  result.truncated = dtStatusDetail(straight, DT_BUFFER_TOO_SMALL);
  return result;
}

// Tries the capacity the vector already has, or 32 if that is less, and doubles it while the route
// is truncated: 32, 64 and so on up to 8192. Each retry repeats the whole search, so passing the
// same vector again saves both allocations and searches.
NavPathStatus NavMesh::FindPath(Vec3 start, Vec3 end, std::vector<Vec3>& corners) const {
  size_t capacity = std::max<size_t>(corners.capacity(), 32);
  for (;;) {
    corners.resize(capacity);
    NavPathResult result = FindPath(start, end, corners.data(), static_cast<int>(capacity));
    if (!result.truncated || capacity >= kMaxCorners) {
      corners.resize(static_cast<size_t>(result.cornerCount));
      return result.status;
    }
    capacity *= 2;
  }
}

std::optional<Vec3> NavMesh::SamplePosition(Vec3 point, float maxDistance) const {
  // Written as a negation so that NaN is refused too.
  if (!(maxDistance >= 0) || !std::isfinite(maxDistance)) return std::nullopt;
  dtPolyRef ref = 0;
  Vec3 on;
  // The box reaches farther at its corners than at its sides, so the distance is measured again.
  // With a limit of 1, a surface point offset by 0.9 along both x and z lies in the box but about
  // 1.27 away, and is refused.
  if (!detour_->Nearest(point, Vec3(maxDistance), ref, on) || glm::distance(point, on) > maxDistance) {
    return std::nullopt;
  }
  return on;
}

std::optional<Vec3> NavMesh::Snap(Vec3 point) const {
  dtPolyRef ref = 0;
  Vec3 on;
  if (!detour_->Nearest(point, SnapBox(settings_), ref, on)) return std::nullopt;
  return on;
}

}  // namespace pel
