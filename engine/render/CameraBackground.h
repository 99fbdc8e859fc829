#pragma once
// The picture behind a camera's content: on a phone, the camera image the AR front-end hands
// over each frame. The renderer stretches it over the whole view before drawing the scene.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Texture.h"

namespace pel {

class CameraBackground : public Behaviour<CameraBackground> {
 public:
  /// Shared with the front-end that fills it; null or empty draws the clear colour instead.
  std::shared_ptr<Texture> texture;
};

}  // namespace pel
