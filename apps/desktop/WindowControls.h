#pragma once
// A person driving the simulated user from the window: W/S and the up/down arrows walk forwards
// and back, A/D step aside, the left/right arrows turn, and a drag with the right mouse button
// looks around (up and down too). Walking stays on the floor's walkable surface.
#include "engine/math/Math.h"

namespace pel {
class Input;
}

namespace pel::desktop {

class WindowControls {
 public:
  static constexpr float kDegreesPerPixel = 0.25f;
  static constexpr float kLookLimit = 60;

  /// Moves and turns the user by the keys held in `input` and the mouse's `look` (window
  /// pixels) over `seconds`, and points the content camera; run after the camera has followed
  /// the user.
  void Apply(const Input& input, Vec2 look, float seconds);

 private:
  float pitch_ = 0;
};

}  // namespace pel::desktop
