#pragma once
// The simulated phone's camera image behind the AR view: the floor model as the phone's camera
// sees it (FloorView), drawn from the phone's true pose through the content camera's projection,
// becomes that camera's background before the screen is drawn. The module's content then stands
// over it where the positioning puts it, as on a phone.
#include <functional>
#include <optional>

#include "engine/ar/ARDevices.h"

namespace pel {
class Renderer;
}

namespace pel::desktop {

class FloorView;

class CameraImage {
 public:
  /// `truth` is where the phone really is; none while it is nowhere (the content camera's pose
  /// stands in).
  CameraImage(Renderer& renderer, FloorView& floor, std::function<std::optional<ARPose>()> truth)
      : renderer_(renderer), floor_(floor), truth_(std::move(truth)) {}

  /// Draws the image for the content camera as it stands now.
  void Update();

 private:
  Renderer& renderer_;
  FloorView& floor_;
  std::function<std::optional<ARPose>()> truth_;
};

}  // namespace pel::desktop
