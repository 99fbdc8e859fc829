#pragma once
// The surface a media prop shows its picture or video on: a raw image with its own layout
// rectangle, at a fixed place under the prop (the authored boards are laid out in layout units).
#include "engine/core/GameObject.h"
#include "engine/ui/RawImage.h"

namespace pel {

/// The object `depth` first children below `from`, or null where a level has no child.
GameObject* FirstChildAt(Transform& from, int depth);
/// The raw image on `surface`, added with a layout rectangle when the surface has none yet.
RawImage* PictureSurface(GameObject& surface);

}  // namespace pel
