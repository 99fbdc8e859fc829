#pragma once
// A canvas: the root of a tree of UI elements drawn over the screen ("screen space overlay").
// A root canvas covers the whole screen; canvases draw in the order of sortingOrder. A canvas
// inside another is part of it, unless it overrides the sorting: then it and its children draw
// at its own sortingOrder (how one element is lifted above its siblings).
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace pel {

enum class CanvasScaleMode {
  /// Layout units are screen pixels times scaleFactor.
  ConstantPixelSize,
  /// Layout units follow the ratio of the screen to referenceResolution (see matchWidthOrHeight).
  ScaleWithScreenSize,
};

class Canvas : public Behaviour<Canvas> {
 public:
  /// Higher orders draw on top (and are hit first); equal orders keep scene order.
  int sortingOrder = 0;
  /// For a canvas inside another: draw at its own sortingOrder instead of its parent's place.
  bool overrideSorting = false;

  // How a root canvas maps layout units to screen pixels; ignored by nested canvases.
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  /// Screen pixels per layout unit with ConstantPixelSize (at least 0.01).
  float scaleFactor = 1;
  /// The screen size, in pixels, that the layout was made for.
  Vec2 referenceResolution{1080, 2340};
  /// 0 scales by the width ratio, 1 by the height ratio, between them a geometric blend.
  float matchWidthOrHeight = 0;

  /// The screen size in pixels, from the engine's input (1080 x 2340 when no world exists).
  static Vec2 screenSize();

  /// True when no ancestor carries a canvas.
  bool isRootCanvas() const;
  /// Screen pixels per layout unit of this canvas when it is a root canvas.
  float ScreenScale() const;
};

}  // namespace pel
