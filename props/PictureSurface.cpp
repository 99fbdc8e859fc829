/*
 * Finds the object a media prop draws on and gives it what it lacks for showing a picture, so
 * repeated calls reuse the same image.
 */
#include "props/PictureSurface.h"

#include "engine/ui/RectTransform.h"

namespace pel {

GameObject* FirstChildAt(Transform& from, int depth) {
  Transform* at = &from;
  // Depth 0 gives `from` itself.
  for (int i = 0; i < depth && at; ++i) at = at->GetChild(0);
  return at ? at->gameObject() : nullptr;
}

RawImage* PictureSurface(GameObject& surface) {
  if (!surface.GetComponent<RectTransform>()) surface.AddComponent<RectTransform>();
  auto* image = surface.GetComponent<RawImage>();
  return image ? image : surface.AddComponent<RawImage>();
}

}  // namespace pel
