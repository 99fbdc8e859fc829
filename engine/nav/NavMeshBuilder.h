#pragma once
// Inside engine/nav only: voxelising the triangles into the surface's polygon data.
#include <span>
#include <string>
#include <vector>

#include "engine/nav/NavMesh.h"

namespace pel {

/// The single-tile polygon data for the query side; false with `error` set when the input or
/// settings are unsound or nothing is walkable.
bool BuildNavMeshTile(std::span<const NavMeshSource> sources, const NavMeshSettings& settings,
                      std::vector<unsigned char>& tile, std::string& error);

}  // namespace pel
