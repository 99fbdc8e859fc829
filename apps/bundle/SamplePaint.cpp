/*
 * Sizes, colours, names and fitted text for painted surfaces. A painter starts from a blank opaque
 * picture, then passes one generator by reference through the helpers. Each draw advances that
 * generator, so adding or moving one changes what is chosen after it.
 */
#include "apps/bundle/SamplePaint.h"

#include <algorithm>
#include <cmath>

#include "engine/render/FontFaces.h"

namespace pel::content {

Texture BlankSurface(float widthMetres, float heightMetres, float pixelsPerMetre) {
  // Each side is clamped on its own: 20 m at 128 pixels a metre would be 2560 and becomes 2048,
  // while the other side keeps its length.
  int w = std::clamp(static_cast<int>(std::lround(widthMetres * pixelsPerMetre)), 1, 2048);
  int h = std::clamp(static_cast<int>(std::lround(heightMetres * pixelsPerMetre)), 1, 2048);
  Texture t;
  t.width = w;
  t.height = h;
  t.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
  return t;
}

FontFaces& SampleFont() {
  static FontFaces font;
  return font;
}

Vec4 Bright(Random& r) {
  const Vec4 palette[] = {{0.85f, 0.2f, 0.15f, 1}, {0.1f, 0.45f, 0.8f, 1}, {0.95f, 0.8f, 0.1f, 1}, {0.2f, 0.6f, 0.3f, 1},
                          {0.45f, 0.2f, 0.55f, 1}, {0.1f, 0.1f, 0.12f, 1}, {0.95f, 0.55f, 0.1f, 1}, {0.55f, 0.85f, 0.9f, 1}};
  // The bound has to match the palette's eight entries.
  return palette[r.Below(8)];
}

Vec4 Gray(Random& r, float lo, float hi) {
  float v = r.Between(lo, hi);
  return {v, v * r.Between(0.95f, 1.0f), v * r.Between(0.9f, 1.0f), 1};
}

// Measures again at each smaller size and stops at 6, where a long text may still be wider than
// `maxWidth`.
void CentredText(PicturePainter& painter, const std::string& text, Vec2 centre, int size, float maxWidth, Vec4 ink) {
  float width = painter.TextWidth(text, size);
  while (size > 6 && width > maxWidth) width = painter.TextWidth(text, --size);
  painter.Text(text, {centre.x - width / 2, centre.y - static_cast<float>(size) * 0.6f}, size, ink);
}

std::string MadeUpName(Random& r) {
  static const char* const kFirst[] = {"Nor", "Vel", "Kas", "Tar", "Lum", "Ori", "Bel", "Zen", "Mar", "Sol", "Fen", "Ask",
                                       "Dra", "Kin", "Ros", "Qua", "Hel", "Ivo", "Jun", "Pax"};
  static const char* const kSecond[] = {"a", "is", "on", "ex", "ara", "ium", "et", "o", "ly", "en"};
  static const char* const kWhat[] = {"AIR", "TRAVEL", "BANK", "TEA", "WATCHES", "PHONE", "HOTEL", "BAGS", "RAIL", "CARD",
                                      "免税", "美食", "航空", "酒店", "银行", "茶饮"};
  std::string name = std::string(kFirst[r.Below(20)]) + kSecond[r.Below(10)];
  return name + " " + kWhat[r.Below(16)];
}

}  // namespace pel::content
