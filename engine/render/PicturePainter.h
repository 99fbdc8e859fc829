#pragma once
// Drawing on a picture in memory (no GPU): filled rectangles, discs, triangles, thick lines and
// texts, blended over what is there. Coordinates are pixels from the picture's top left, as
// pictures keep their rows; colours are RGBA from 0 to 1.
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/Rect.h"

namespace pel {

class FontFaces;

class PicturePainter {
 public:
  /// Paints on `target`, which must outlive the painter; texts need `font` (null: none drawn).
  explicit PicturePainter(Texture& target, FontFaces* font = nullptr) : target_(target), font_(font) {}

  void Fill(Vec4 rgba) { FillRect({0, 0, static_cast<float>(target_.width), static_cast<float>(target_.height)}, rgba); }
  /// `r` from its top-left corner (x right, y down).
  void FillRect(const Rect& r, Vec4 rgba);
  void Disc(Vec2 centre, float radius, Vec4 rgba);
  void Triangle(Vec2 a, Vec2 b, Vec2 c, Vec4 rgba);
  /// A line `width` pixels wide with round ends.
  void Line(Vec2 a, Vec2 b, float width, Vec4 rgba);
  void Polyline(const std::vector<Vec2>& points, float width, Vec4 rgba);
  /// One line of text whose top-left corner is `at`, `pixelSize` high; returns its width in
  /// pixels (0 without a font). Glyphs no font has are left out.
  float Text(const std::string& utf8, Vec2 at, int pixelSize, Vec4 rgba);
  /// The width Text would take, without drawing.
  float TextWidth(const std::string& utf8, int pixelSize) const;

 private:
  /// Blends `rgba` at coverage `cover` (0 to 1) into the pixel, when it is inside the picture.
  void Blend(int x, int y, Vec4 rgba, float cover);
  /// Paints every pixel whose centre's signed distance `distance(p)` is below 0 (soft by one pixel).
  template <class Distance>
  void Shape(Rect bounds, Vec4 rgba, Distance distance);

  Texture& target_;
  FontFaces* font_;
};

}  // namespace pel
