/*
 * Rasterises shapes and text into a texture's RGBA bytes on the CPU. Discs, lines and triangles
 * hand Shape a bounding box and a signed distance function, negative inside; Shape turns the
 * distance at each pixel centre into a coverage, and Blend mixes the colour in by that coverage.
 * Rectangles and glyphs call Blend directly. Blend drops pixels outside the picture, so glyphs may
 * hang over its edges.
 */
#include "engine/render/PicturePainter.h"

#include <algorithm>
#include <cmath>

#include "engine/render/FontFaces.h"

namespace pel {
namespace {

// Projects p onto the line through a and b and clamps the result to the segment, which is what
// rounds the ends of lines. A segment of almost no length counts as the point a.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float span = glm::dot(ab, ab);
  float t = span > 1e-12f ? std::clamp(glm::dot(p - a, ab) / span, 0.0f, 1.0f) : 0.0f;
  return glm::distance(p, a + ab * t);
}

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

void PicturePainter::Blend(int x, int y, Vec4 rgba, float cover) {
  if (x < 0 || y < 0 || x >= target_.width || y >= target_.height || cover <= 0) return;
  uint8_t* p = target_.pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(target_.width) + static_cast<size_t>(x)) * 4;
  // Coverage scales the colour's alpha. White at alpha 0.5 over opaque black gives 127.5, rounded
  // to 128, and the pixel's alpha stays 255.
  float a = std::clamp(rgba.w * std::min(cover, 1.0f), 0.0f, 1.0f);
  for (int k = 0; k < 3; ++k) {
    float source = std::clamp(rgba[k], 0.0f, 1.0f) * 255.0f;
    p[k] = static_cast<uint8_t>(std::lround(source * a + static_cast<float>(p[k]) * (1 - a)));
  }
  p[3] = static_cast<uint8_t>(std::lround(255.0f * a + static_cast<float>(p[3]) * (1 - a)));
}

template <class Distance>
void PicturePainter::Shape(Rect bounds, Vec4 rgba, Distance distance) {
  // The box grows by a pixel on each side so the soft edge is not cut off, then is clipped to the
  // picture.
  int x0 = std::max(0, static_cast<int>(std::floor(bounds.x - 1)));
  int y0 = std::max(0, static_cast<int>(std::floor(bounds.y - 1)));
  int x1 = std::min(target_.width - 1, static_cast<int>(std::ceil(bounds.x + bounds.width + 1)));
  int y1 = std::min(target_.height - 1, static_cast<int>(std::ceil(bounds.y + bounds.height + 1)));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      float d = distance(Vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
      // The edge itself gets half coverage; 0.5 pixels inside is full and 0.5 outside is none.
      Blend(x, y, rgba, std::clamp(0.5f - d, 0.0f, 1.0f));
    }
  }
}

void PicturePainter::FillRect(const Rect& r, Vec4 rgba) {
  // Edges round to whole pixels and the far one is excluded, so rectangles sharing an edge
  // coordinate neither overlap nor leave a gap.
  int x0 = std::max(0, static_cast<int>(std::lround(r.x))), y0 = std::max(0, static_cast<int>(std::lround(r.y)));
  int x1 = std::min(target_.width, static_cast<int>(std::lround(r.x + r.width)));
  int y1 = std::min(target_.height, static_cast<int>(std::lround(r.y + r.height)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) Blend(x, y, rgba, 1);
  }
}

void PicturePainter::Disc(Vec2 c, float radius, Vec4 rgba) {
  Shape({c.x - radius, c.y - radius, 2 * radius, 2 * radius}, rgba, [&](Vec2 p) { return glm::distance(p, c) - radius; });
}

void PicturePainter::Line(Vec2 a, Vec2 b, float width, Vec4 rgba) {
  float half = std::max(width, 1.0f) / 2;
  Vec2 lo = glm::min(a, b) - half, hi = glm::max(a, b) + half;
  Shape({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, rgba, [&](Vec2 p) { return SegmentDistance(p, a, b) - half; });
}

void PicturePainter::Polyline(const std::vector<Vec2>& points, float width, Vec4 rgba) {
  if (points.size() == 1) Disc(points[0], std::max(width, 1.0f) / 2, rgba);
  float half = std::max(width, 1.0f) / 2;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    Vec2 a = points[i], b = points[i + 1];
    Vec2 lo = glm::min(a, b) - half, hi = glm::max(a, b) + half;
    // Joints belong to the segment that reaches them first, so a translucent line is not darker there.
    Shape({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, rgba, [&](Vec2 p) {
      float d = SegmentDistance(p, a, b) - half;
      // A distance of 1 lies beyond the soft edge, so the pixel gets no coverage from this
      // segment.
      return i > 0 && SegmentDistance(p, points[i - 1], a) - half < 0 ? 1.0f : d;
    });
  }
}

void PicturePainter::Triangle(Vec2 a, Vec2 b, Vec2 c, Vec4 rgba) {
  // Puts the corners in the order for which edge() is negative inside, so callers may give them
  // either way round. The largest of the three edge distances is then negative only within the
  // triangle.
  if (Cross(b - a, c - a) < 0) std::swap(b, c);
  Vec2 lo = glm::min(a, glm::min(b, c)), hi = glm::max(a, glm::max(b, c));
  auto edge = [](Vec2 p, Vec2 from, Vec2 to) {
    Vec2 d = to - from;
    float length = glm::length(d);
    return length > 1e-6f ? -Cross(d, p - from) / length : 0.0f;
  };
  Shape({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, rgba,
        [&](Vec2 p) { return std::max(edge(p, a, b), std::max(edge(p, b, c), edge(p, c, a))); });
}

float PicturePainter::TextWidth(const std::string& utf8, int pixelSize) const {
  if (!font_ || !font_->ok()) return 0;
  float width = 0;
  for (const ShapedGlyph& g : font_->Shape(utf8, pixelSize)) width += g.advance;
  return width;
}

float PicturePainter::Text(const std::string& utf8, Vec2 at, int pixelSize, Vec4 rgba) {
  if (!font_ || !font_->ok() || pixelSize <= 0) return 0;
  float baseline = std::round(at.y + font_->Ascender(pixelSize));
  float x = std::round(at.x);
  GlyphBitmap bitmap;
  for (const ShapedGlyph& g : font_->Shape(utf8, pixelSize)) {
    if (g.face >= 0 && font_->Render(g.face, g.glyph, pixelSize, bitmap)) {
      // Each glyph is rounded from the running x, so rounding errors do not add up along the line.
      // Picture rows go down, hence the subtractions for the upward offsets below.
      int left = static_cast<int>(std::lround(x + g.offsetX)) + bitmap.left;
      int top = static_cast<int>(std::lround(baseline - g.offsetY)) - bitmap.top;
      for (int y = 0; y < bitmap.height; ++y) {
        for (int k = 0; k < bitmap.width; ++k) {
          float cover = static_cast<float>(bitmap.coverage[static_cast<size_t>(y * bitmap.width + k)]) / 255.0f;
          Blend(left + k, top + y, rgba, cover);
        }
      }
    }
    // A glyph that was not drawn still advances, which keeps the returned width in step with
    // TextWidth.
    x += g.advance;
  }
  return x - std::round(at.x);
}

}  // namespace pel
