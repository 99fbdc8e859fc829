#pragma once
// The sample floor's walls and shop fronts as a terminal has them: every stretch of wall a
// panel of its own (finish, sign, poster, notices), no two alike, so a camera frame tells one
// place from another even where the corridors look the same from afar.
#include <cstdint>
#include <string>

#include "engine/render/Texture.h"

namespace pel::content {

/// One stretch of wall, `widthMetres` x `heightMetres` at `pixelsPerMetre`: a finish, a sign
/// reading `sign` high up (a made-up one when empty), a poster at eye height and notices.
Texture MakeWallPanel(float widthMetres, float heightMetres, float pixelsPerMetre, uint32_t seed, const std::string& sign);
/// A shop front of 8 m x 4 m at 128 pixels a metre: a fascia with the shop's `name`, windows
/// with their displays and a door.
Texture MakeShopFront(const std::string& name, uint32_t seed);

}  // namespace pel::content
