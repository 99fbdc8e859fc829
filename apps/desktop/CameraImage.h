#pragma once
// The simulated phone's camera image behind the AR view. The module hides the floor model's
// planes, because on a phone the camera shows the real floor; here a copy of them, drawn
// through the content camera, becomes that camera's background before the screen is drawn.
#include "engine/core/GameObject.h"

namespace pel {
class Renderer;
}

namespace pel::desktop {

class CameraImage {
 public:
  explicit CameraImage(Renderer& renderer) : renderer_(renderer) {}
  ~CameraImage();
  CameraImage(const CameraImage&) = delete;
  CameraImage& operator=(const CameraImage&) = delete;

  /// Draws the image for the content camera as it stands now.
  void Update();

 private:
  /// The copy of the loaded floor's planes, made anew when the floor changes; null without one.
  GameObject* Floor();

  Renderer& renderer_;
  Ref<GameObject> planes_;
  Ref<GameObject> copy_;
};

}  // namespace pel::desktop
