#pragma once
// The order in which the scene's UI is drawn, bottom first, and hit testing on it. Canvases draw
// by sortingOrder (equal orders in scene order); inside a canvas, objects draw in hierarchy
// order, a parent before its children and later siblings on top. A canvas with overrideSorting
// lifts itself and its children out of its parent into a layer of its own.
#include <cstddef>
#include <vector>

#include "engine/math/Math.h"
#include "engine/ui/Rect.h"

namespace pel {

class Graphic;

struct DrawItem {
  Graphic* graphic = nullptr;
  /// The graphic's rectangle on the screen, in pixels.
  Rect rect;
  /// True when masks clip the graphic; then only `clip` (screen pixels) of it shows.
  bool clipped = false;
  Rect clip;
  /// The sorting order of the canvas layer the graphic draws in.
  int sortingOrder = 0;
};

/// Fills `out` (cleared first) with the live graphics of every live canvas, bottom first;
/// returns the count. The pointers are valid until objects are next destroyed.
size_t CollectDrawOrder(std::vector<DrawItem>& out);

/// The topmost raycast target at `screenPoint` (pixels from the bottom left) among `items`, as
/// CollectDrawOrder gives them; null when none is hit.
Graphic* RaycastTopmost(const std::vector<DrawItem>& items, Vec2 screenPoint);

}  // namespace pel
