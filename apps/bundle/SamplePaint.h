#pragma once
// Helpers shared by the sample floor's painted surfaces: a deterministic generator, a palette,
// the font and centred texts.
#include <cstdint>
#include <string>

#include "engine/render/PicturePainter.h"
#include "engine/render/Texture.h"

namespace pel::content {

/// A small deterministic generator (the standard library's distributions differ between builds).
struct Random {
  uint32_t state;
  explicit Random(uint32_t seed) : state(seed * 2654435761u + 1) {}
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  float Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; }
  float Between(float lo, float hi) { return lo + (hi - lo) * Unit(); }
  int Below(int n) { return n > 0 ? static_cast<int>(Next() % static_cast<uint32_t>(n)) : 0; }
};

/// A white picture of that size in metres at `pixelsPerMetre`, at most 2048 pixels a side.
Texture BlankSurface(float widthMetres, float heightMetres, float pixelsPerMetre);
/// The system's CJK font, opened once.
FontFaces& SampleFont();
/// A saturated colour of the palette; the palette's colours differ in lightness too, so they
/// stay apart in a camera's gray image.
Vec4 Bright(Random& r);
/// A gray between `lo` and `hi` (0 to 1).
Vec4 Gray(Random& r, float lo, float hi);
/// Text centred on `centre`, shrunk to fit `maxWidth` pixels.
void CentredText(PicturePainter& painter, const std::string& text, Vec2 centre, int size, float maxWidth, Vec4 ink);
/// An invented brand or service name, different for most seeds.
std::string MadeUpName(Random& r);

}  // namespace pel::content
