/*
 * Sizes the rectangle to the visible part: a 200 x 100 texture with uvRect half as wide gives 100
 * x 100.
 */
#include "engine/ui/RawImage.h"

#include "engine/ui/RectTransform.h"

namespace pel {

void RawImage::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!texture || !rt) return;
  rt->anchorMax = rt->anchorMin;
  rt->sizeDelta = Vec2(static_cast<float>(texture->width), static_cast<float>(texture->height)) * uvRect.size();
}

}  // namespace pel
