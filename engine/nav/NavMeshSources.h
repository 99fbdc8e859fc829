#pragma once
// Gathering a floor's walkable triangles from the scene for NavMesh::Build.
#include <vector>

#include "engine/nav/NavMesh.h"

namespace pel {

class GameObject;

/// The mesh of every MeshFilter on `root` and its descendants, in world space as their objects
/// stand now (mirrored objects keep their fronts up); inactive objects only with
/// `includeInactive`. The meshes are copied: the result does not follow later moves.
std::vector<NavMeshSource> CollectNavMeshSources(const GameObject& root, bool includeInactive = false);

}  // namespace pel
