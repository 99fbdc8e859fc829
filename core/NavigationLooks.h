#pragma once
// What the AR scenes show of a navigation run, which the navigation code leaves to the scene:
// the ribbon's material (translucent blue with chevrons pointing along the route) and the guide
// character's model (a small yellow duck, half a metre tall, with a solid volume a finger can
// aim at).
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"

namespace pel {

/// One material for every ribbon; both sides show, as the ribbon's faces look down.
std::shared_ptr<Material> RibbonMaterial();
/// Puts the duck's mesh on `model` (the guide's animated child) and its volume on `guide`.
void AddGuideModel(GameObject& guide, GameObject& model);

}  // namespace pel
