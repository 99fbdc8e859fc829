#pragma once
// The placement rule of every placer: a child of its sub-root at the item's local position,
// Euler rotation and scale, named after the item.
#include "backend/BackendRecords.h"
#include "engine/core/GameObject.h"

namespace pel {

/// Makes `placed` a child of `parent` with the item's pose and name.
void PlaceBySceneInfo(GameObject& placed, Transform& parent, const SceneListItem& item);
/// The item's name: its `sceneDesc` without surrounding blanks.
std::string SceneItemName(const SceneListItem& item);

}  // namespace pel
