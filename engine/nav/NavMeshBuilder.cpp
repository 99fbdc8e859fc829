/*
 * Turns triangles into the bytes of one Detour tile using Recast. BuildNavMeshTile checks the
 * settings, merges the sources into one list and derives a configuration in voxel units. The
 * stages then run in a fixed order, each reading what the one before produced: Voxelise fills a
 * solid grid, Partition finds the open floor and splits it into regions, Polygonise outlines them
 * as polygons, and MakeTile packs the result. A failing stage ends the build with a one-line
 * error.
 */
#include "engine/nav/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace pel {
namespace {

// Detour's default filter, which NavMesh uses, passes polygons with at least one flag set and
// skips those with none.
constexpr unsigned short kWalkableFlag = 1;
// Above this the voxel grid alone needs hundreds of megabytes.
constexpr double kMaxCells = 16e6;

/// Keeps Recast's first error line for the caller.
class BuildContext : public rcContext {
 public:
  BuildContext() { enableTimer(false); }
  std::string firstError;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    // Progress messages and warnings are dropped. BuildNavMeshTile puts the kept line into its
    // error text.
    if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(msg, static_cast<size_t>(len));
  }
};

// Recast's objects come from its own allocator and must go back through the matching free
// function, which is a template argument here so that the pointers need no stored deleter.
template <class T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactHeightfield = std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourSet = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using PolyMeshDetail = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

/// All sources as one indexed triangle list, the form Recast takes.
struct Soup {
  std::vector<float> vertices;
  // Indices count whole vertices, not floats: index 2 starts at `vertices[6]`.
  std::vector<int> triangles;
  int vertexCount() const { return static_cast<int>(vertices.size() / 3); }
  int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
};

// Appends each source and shifts its indices by the number of vertices already there: after a
// source of 4 vertices, index 2 of the next becomes 6. On failure `soup` may be left partly
// filled, and the caller gives it up.
bool Merge(std::span<const NavMeshSource> sources, Soup& soup, std::string& error) {
  for (const NavMeshSource& source : sources) {
    if (source.indices.size() % 3 != 0) {
      error = "navigation mesh: a source's index count is not a multiple of 3";
      return false;
    }
    size_t base = soup.vertices.size() / 3;
    // Checked before anything is added. Dividing by 3 keeps the count of floats, not just of
    // vertices, within int.
    if (base + source.vertices.size() > INT_MAX / 3 || soup.triangles.size() + source.indices.size() > INT_MAX) {
      error = "navigation mesh: too many triangles";
      return false;
    }
    for (Vec3 v : source.vertices) {
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
        error = "navigation mesh: a vertex is not a finite number";
        return false;
      }
      soup.vertices.insert(soup.vertices.end(), {v.x, v.y, v.z});
    }
    for (uint32_t index : source.indices) {
      // Compared with the source's own vertices before the shift, so an index cannot reach into
      // another source.
      if (index >= source.vertices.size()) {
        error = "navigation mesh: a triangle index is beyond its vertices";
        return false;
      }
      soup.triangles.push_back(static_cast<int>(base + index));
    }
  }
  if (soup.triangles.empty()) error = "navigation mesh: no triangles to build from";
  return !soup.triangles.empty();
}

// Returns the first problem found, or null when there is none. The comparisons are negated because
// NaN fails each of them and is thereby reported.
const char* SettingsFault(const NavMeshSettings& s) {
  if (!(s.cellSize > 0) || !(s.cellHeight > 0)) return "cellSize and cellHeight must be positive";
  if (!(s.agentHeight > 0) || !(s.agentRadius >= 0) || !(s.agentMaxClimb >= 0)) {
    return "agentHeight must be positive, agentRadius and agentMaxClimb not negative";
  }
  if (!(s.agentMaxSlope >= 0 && s.agentMaxSlope < 90)) return "agentMaxSlope must be from 0 to below 90 degrees";
  if (!(s.minRegionArea >= 0) || !(s.mergeRegionArea >= 0) || !(s.maxEdgeLength >= 0) || !(s.maxEdgeError >= 0) ||
      !(s.detailSampleDistance >= 0) || !(s.detailSampleMaxError >= 0)) {
    return "region and edge settings must not be negative";
  }
  if (!(s.snapHorizontal >= 0) || !(s.snapVertical >= 0)) return "snap extents must not be negative";
  return nullptr;
}

// Converts metres to voxels, rounding to the strict side: height and radius up, climb down. The
// defaults give 36 voxels of headroom, 8 of climb and 2 of radius. The grid's width and height
// stay 0 here; BuildNavMeshTile fills them in.
rcConfig MakeConfig(const NavMeshSettings& s, const Soup& soup) {
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Recast needs at least 3 voxels of headroom.
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / s.cellHeight)));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / s.cellSize);
  cfg.maxSimplificationError = s.maxEdgeError / s.cellSize;
  float cellArea = s.cellSize * s.cellSize;
  // Square metres become cells: 1 m² at 0.15 m is 44. The cap comes before the cast because
  // converting a float beyond the range of int is undefined.
  cfg.minRegionArea = static_cast<int>(std::min(s.minRegionArea / cellArea, 1e9f));
  cfg.mergeRegionArea = static_cast<int>(std::min(s.mergeRegionArea / cellArea, 1e9f));
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  // A distance of 0 turns height sampling off in Recast. Unlike the lengths above, this one stays
  // in metres.
  cfg.detailSampleDist = s.detailSampleDistance < s.cellSize ? 0 : s.detailSampleDistance;
  cfg.detailSampleMaxError = s.detailSampleMaxError;
  // Needs at least one vertex, which Merge guarantees by refusing input without triangles.
  rcCalcBounds(soup.vertices.data(), soup.vertexCount(), cfg.bmin, cfg.bmax);
  cfg.bmax[1] += s.agentHeight;  // headroom above the highest floor
  return cfg;
}

bool Voxelise(BuildContext& ctx, const rcConfig& cfg, const Soup& soup, rcHeightfield& solid) {
  if (!rcCreateHeightfield(&ctx, solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return false;
  // Triangles start as not walkable, and those gentle enough are then marked. Steep ones are still
  // rasterized, so walls block the floor beside them.
  std::vector<unsigned char> areas(static_cast<size_t>(soup.triangleCount()), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, soup.vertices.data(), soup.vertexCount(), soup.triangles.data(),
                          soup.triangleCount(), areas.data());
  if (!rcRasterizeTriangles(&ctx, soup.vertices.data(), soup.vertexCount(), soup.triangles.data(), areas.data(),
                            soup.triangleCount(), solid, cfg.walkableClimb)) {
    return false;
  }
  // Makes low obstacles such as kerbs walkable when they are within climbing height of the floor.
  // It runs before the other two filters, since afterwards it could bring back spans they had
  // removed.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, solid);
  return true;
}

// Erosion pulls the floor in by the agent's radius, so later stages can treat the agent as a
// point. It must precede the distance field, from which the regions are grown. The border size is
// 0 because a single tile has no neighbours.
bool Partition(BuildContext& ctx, const rcConfig& cfg, rcHeightfield& solid, rcCompactHeightfield& open) {
  return rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, solid, open) &&
         rcErodeWalkableArea(&ctx, cfg.walkableRadius, open) && rcBuildDistanceField(&ctx, open) &&
         rcBuildRegions(&ctx, open, 0, cfg.minRegionArea, cfg.mergeRegionArea);
}

// The contours are needed just for the polygons and are freed on return. The open heightfield is
// read once more at the end, to give the detail mesh its heights.
bool Polygonise(BuildContext& ctx, const rcConfig& cfg, rcCompactHeightfield& open, rcPolyMesh& polys,
                rcPolyMeshDetail& detail) {
  ContourSet contours(rcAllocContourSet());
  return contours && rcBuildContours(&ctx, open, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours) &&
         rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, polys) &&
         rcBuildPolyMeshDetail(&ctx, polys, open, cfg.detailSampleDist, cfg.detailSampleMaxError, detail);
}

bool MakeTile(const NavMeshSettings& s, rcPolyMesh& polys, const rcPolyMeshDetail& detail,
              std::vector<unsigned char>& tile, std::string& error) {
  if (polys.npolys == 0) {
    error = "navigation mesh: nothing is walkable (too steep, too low, or smaller than the agent)";
    return false;
  }
  // Detour's vertex indices are 16 bits wide and it refuses this many. Checking here gives an
  // error that tells the user what to change.
  if (polys.nverts >= 0xffff) {
    error = "navigation mesh: the floor has too many outline points for one mesh; use a larger cellSize";
    return false;
  }
  // Recast leaves the flags to its caller; without this step the query filter would skip every
  // polygon.
  for (int i = 0; i < polys.npolys; ++i) polys.flags[i] = polys.areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
  dtNavMeshCreateParams params{};
  params.verts = polys.verts;
  params.vertCount = polys.nverts;
  params.polys = polys.polys;
  params.polyAreas = polys.areas;
  params.polyFlags = polys.flags;
  params.polyCount = polys.npolys;
  params.nvp = polys.nvp;
  params.detailMeshes = detail.meshes;
  params.detailVerts = detail.verts;
  params.detailVertsCount = detail.nverts;
  params.detailTris = detail.tris;
  params.detailTriCount = detail.ntris;
  // These three are in metres, whereas the polygon vertices are in voxels, which Detour scales
  // with `cs` and `ch`.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, polys.bmin);
  rcVcopy(params.bmax, polys.bmax);
  params.cs = s.cellSize;
  params.ch = s.cellHeight;
  // The tree lets box searches such as NavMesh's snapping skip most polygons.
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) {
    error = "navigation mesh: the polygons could not be packed for queries";
    return false;
  }
  // The data belongs to Detour's allocator, so it is copied into the caller's vector and released
  // with dtFree.
  tile.assign(data, data + size);
  dtFree(data);
  return true;
}

}  // namespace

bool BuildNavMeshTile(std::span<const NavMeshSource> sources, const NavMeshSettings& settings,
                      std::vector<unsigned char>& tile, std::string& error) {
  if (const char* fault = SettingsFault(settings)) {
    error = std::string("navigation mesh: ") + fault;
    return false;
  }
  Soup soup;
  if (!Merge(sources, soup, error)) return false;
  rcConfig cfg = MakeConfig(settings, soup);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Multiplied as doubles, since the product of two ints could overflow. A floor 600 m square at
  // 0.15 m has 4000 x 4000 cells, exactly the limit, and is still accepted.
  if (static_cast<double>(cfg.width) * cfg.height > kMaxCells) {
    error = "navigation mesh: the floor is too large for the cell size (" + std::to_string(cfg.width) + " x " +
            std::to_string(cfg.height) + " cells); use a larger cellSize";
    return false;
  }
  BuildContext ctx;
  Heightfield solid(rcAllocHeightfield());
  CompactHeightfield open(rcAllocCompactHeightfield());
  PolyMesh polys(rcAllocPolyMesh());
  PolyMeshDetail detail(rcAllocPolyMeshDetail());
  // The chain stops at the first null allocation or failed stage, so no stage runs on incomplete
  // input.
  bool built = solid && open && polys && detail && Voxelise(ctx, cfg, soup, *solid) &&
               Partition(ctx, cfg, *solid, *open) && Polygonise(ctx, cfg, *open, *polys, *detail);
  if (!built) {
    // When Recast logged no error, the failure is reported as a lack of memory, as with a null
    // allocation above.
    error = "navigation mesh: " + (ctx.firstError.empty() ? std::string("out of memory") : ctx.firstError);
    return false;
  }
  return MakeTile(settings, *polys, *detail, tile, error);
}

}  // namespace pel
