#pragma once
// A line through points drawn as a ribbon of a width, coloured from its start to its end, with
// a texture running along it (routes on the floor, drawn strokes).
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/DynamicVertex.h"
#include "engine/render/Material.h"

namespace pel {

enum class LineAlignment {
  /// The ribbon turns to face the camera.
  View,
  /// The ribbon lies flat across the object's z axis (z up: flat on the floor).
  TransformZ,
};

enum class LineTextureMode {
  /// The texture spans the whole line once.
  Stretch,
  /// The texture repeats once per metre of line.
  Tile,
};

class LineRenderer : public Behaviour<LineRenderer> {
 public:
  /// In world space, or in the object's space when useWorldSpace is false.
  std::vector<Vec3> positions;
  bool useWorldSpace = true;
  /// Joins the last point back to the first.
  bool loop = false;
  /// Widths in metres at the start and end, blended along the line's length.
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Vec4 startColor{1, 1, 1, 1};
  Vec4 endColor{1, 1, 1, 1};
  LineAlignment alignment = LineAlignment::View;
  LineTextureMode textureMode = LineTextureMode::Stretch;
  /// Main texture and colour multiply the line's own colours; null draws the colours alone.
  std::shared_ptr<Material> material;

  int positionCount() const { return static_cast<int>(positions.size()); }
  void SetPositions(std::vector<Vec3> points) { positions = std::move(points); }

  /// Fills `out` (cleared first) with the ribbon's triangles, three vertices each, in world
  /// space as seen from `viewer`; returns the vertex count (0 for fewer than two points).
  size_t BuildRibbon(Vec3 viewer, std::vector<DynamicVertex>& out) const;
};

}  // namespace pel
