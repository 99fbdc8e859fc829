#pragma once
// The sample floor's surfaces: floor, wall and shop-front pictures made from a seed, each place
// unlike the others (tile shades, speckles, painted marks, signs with texts, posters), so a
// camera frame can be told apart from one taken elsewhere. The same seed and size always give
// the same picture (texts need the system's CJK font; without it signs stay blank).
#include <cstdint>
#include <string>

#include "engine/render/Texture.h"

namespace pel::content {

/// A floor of `widthMetres` x `depthMetres` at `pixelsPerMetre`: 1 m tiles of varying shade,
/// speckles and a painted mark every few metres.
Texture MakeFloorSurface(float widthMetres, float depthMetres, float pixelsPerMetre, uint32_t seed);
/// A wall of `lengthMetres` x `heightMetres`: panels, a skirting band, signs with `signs`
/// (texts separated by '|') and posters.
Texture MakeWallSurface(float lengthMetres, float heightMetres, float pixelsPerMetre, uint32_t seed, const std::string& signs);
/// A shop front of 8 m x 4 m: a coloured fascia with the shop's `name`, windows and a door.
Texture MakeShopFront(const std::string& name, uint32_t seed);

}  // namespace pel::content
