#include "apps/bundle/SampleSurfaces.h"

#include <algorithm>
#include <cmath>

#include "apps/bundle/SamplePaint.h"

namespace pel::content {
namespace {

/// A painted mark: a ring, a bar, an arrow, a numbered box or a numbered disc, each of its own
/// colour and size, so that no stretch of floor looks like another.
void FloorMark(PicturePainter& painter, Random& r, Vec2 c, float ppm, Vec4 floor) {
  Vec4 colour = Bright(r);
  float size = r.Between(0.3f, 0.7f) * ppm;
  const std::string code = std::string(1, static_cast<char>('A' + r.Below(20))) + std::to_string(1 + r.Below(99));
  switch (r.Below(5)) {
    case 0:
      painter.Disc(c, size, colour);
      painter.Disc(c, size * r.Between(0.4f, 0.7f), floor);
      break;
    case 1:
      painter.Line(c - Vec2(size * 1.5f, r.Between(-1, 1) * size), c + Vec2(size * 1.5f, r.Between(-1, 1) * size), size * 0.3f, colour);
      break;
    case 2:
      painter.Triangle(c + Vec2(0, -size), c + Vec2(size, size), c + Vec2(-size, size), colour);
      break;
    case 3:
      painter.Disc(c, size, colour);
      CentredText(painter, code, c, static_cast<int>(size * 0.8f), size * 1.6f, {1, 1, 1, 1});
      break;
    default:
      painter.FillRect({c.x - size * 1.2f, c.y - size * 0.6f, size * 2.4f, size * 1.2f}, colour);
      CentredText(painter, code, c, static_cast<int>(size), size * 2.2f, {1, 1, 1, 1});
  }
}

/// The density, lowered where needed so that the picture keeps its proportions within 2048 pixels.
float FitPixelsPerMetre(float widthMetres, float depthMetres, float ppm) {
  return std::min({ppm, 2048.0f / widthMetres, 2048.0f / depthMetres});
}

}  // namespace

Texture MakeFloorSurface(float widthMetres, float depthMetres, float ppm, uint32_t seed) {
  ppm = FitPixelsPerMetre(widthMetres, depthMetres, ppm);
  Texture t = BlankSurface(widthMetres, depthMetres, ppm);
  Random r(seed);
  PicturePainter painter(t, &SampleFont());
  const Vec4 floor{0.78f, 0.76f, 0.71f, 1};
  painter.Fill(floor);
  const float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
  // Rows of tiles whose length changes from row to row, so the joints do not repeat every metre.
  for (float y = 0; y < h;) {
    float rowHeight = r.Between(0.6f, 1.2f) * ppm;
    for (float x = -r.Between(0, 0.6f) * ppm; x < w;) {
      float length = r.Between(0.6f, 1.4f) * ppm, shade = r.Between(-0.09f, 0.09f);
      painter.FillRect({x + 1, y + 1, length - 1, rowHeight - 1}, floor + Vec4(shade, shade, shade, 0));
      x += length;
    }
    y += rowHeight;
  }
  // Faint speckles: a stone's grain, too alike to tell places apart, so kept below the marks.
  const int speckles = static_cast<int>(widthMetres * depthMetres * 3);
  for (int i = 0; i < speckles; ++i) {
    float v = r.Unit() < 0.5f ? 0.62f : 0.86f;
    painter.Disc({r.Between(0, w), r.Between(0, h)}, r.Between(0.6f, 1.8f), {v, v, v * 0.95f, 1});
  }
  for (float cy = 1.2f * ppm; cy < h; cy += 2.4f * ppm) {
    for (float cx = 1.2f * ppm; cx < w; cx += 2.4f * ppm) FloorMark(painter, r, {cx + r.Between(-0.7f, 0.7f) * ppm, cy + r.Between(-0.7f, 0.7f) * ppm}, ppm, floor);
  }
  return t;
}

Texture MakeCeilingSurface(float widthMetres, float depthMetres, float ppm, uint32_t seed) {
  ppm = FitPixelsPerMetre(widthMetres, depthMetres, ppm);
  Texture t = BlankSurface(widthMetres, depthMetres, ppm);
  Random r(seed);
  PicturePainter painter(t, &SampleFont());
  const float w = static_cast<float>(t.width), h = static_cast<float>(t.height), panel = 0.6f * ppm;
  painter.Fill({0.62f, 0.63f, 0.65f, 1});
  for (float x = 0; x < w; x += panel) painter.FillRect({x, 0, 1, h}, {0.4f, 0.4f, 0.42f, 1});
  for (float y = 0; y < h; y += panel) painter.FillRect({0, y, w, 1}, {0.4f, 0.4f, 0.42f, 1});
  for (float y = r.Between(0.5f, 1.5f) * ppm; y < h; y += r.Between(1.8f, 3.0f) * ppm) {
    for (float x = r.Between(0, 2) * ppm; x < w; x += r.Between(1.2f, 3.0f) * panel) {
      if (r.Unit() < 0.2f) continue;
      painter.FillRect({x, y, panel * r.Between(1, 2.5f), panel * 0.4f}, {0.97f, 0.97f, 0.93f, 1});
    }
  }
  for (int i = 0; i < static_cast<int>(widthMetres * depthMetres / 12); ++i) {
    Vec2 c(r.Between(0, w), r.Between(0, h));
    painter.Disc(c, 0.2f * ppm, {0.3f, 0.3f, 0.32f, 1});
    painter.Disc(c, 0.12f * ppm, {0.5f, 0.5f, 0.52f, 1});
  }
  for (float y = 4 * ppm; y < h; y += 8 * ppm) {
    for (float x = 4 * ppm; x < w; x += 8 * ppm) {
      CentredText(painter, std::string(1, static_cast<char>('K' + r.Below(10))) + std::to_string(r.Below(90)), {x, y},
                  static_cast<int>(0.5f * ppm), 2 * ppm, {0.2f, 0.2f, 0.25f, 1});
    }
  }
  return t;
}

}  // namespace pel::content
