#pragma once
// The sample floor's floor and ceiling pictures, made from a seed: each place unlike the others
// (tile shades, speckles, painted marks with numbers, light fittings), so a camera frame can be
// told apart from one taken elsewhere. The same seed and size always give the same picture
// (texts need the system's CJK font; without it they stay blank).
#include <cstdint>

#include "engine/render/Texture.h"

namespace pel::content {

/// A floor of `widthMetres` x `depthMetres` at `pixelsPerMetre`: tiles of varying shade and
/// size, speckles and a painted mark every few metres.
Texture MakeFloorSurface(float widthMetres, float depthMetres, float pixelsPerMetre, uint32_t seed);
/// A ceiling of `widthMetres` x `depthMetres`: panels, rows of lights with gaps, vents and
/// numbered grid marks.
Texture MakeCeilingSurface(float widthMetres, float depthMetres, float pixelsPerMetre, uint32_t seed);

}  // namespace pel::content
