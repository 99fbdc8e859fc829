/*
 * Gives the rectangle its sprite's size; joined anchors make sizeDelta the full size.
 */
#include "engine/ui/Image.h"

#include "engine/ui/RectTransform.h"

namespace pel {

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!sprite || !rt) return;
  rt->anchorMax = rt->anchorMin;
  rt->sizeDelta = sprite->rect.size();
}

}  // namespace pel
