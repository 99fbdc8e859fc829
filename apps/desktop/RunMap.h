#pragma once
// What the floor plan of a run shows, gathered as the run goes: the placed content with its
// labels, the path the simulated user walked, the route being walked, and the camera where the
// module put it against the user's own eyes once the module has located.
#include <memory>
#include <vector>

#include "engine/render/FloorPlan.h"

namespace pel {
class Renderer;
}

namespace pel::desktop {

class RunMap {
 public:
  /// Notes where the user stands and the route the user follows; run after each frame.
  void AfterFrame();
  /// The plan as it stands now.
  FloorPlan Plan() const;
  /// The loaded floor drawn with the plan on it, its planes shown for the while (the module
  /// hides them: on a phone the camera shows the real floor); null without a floor.
  std::shared_ptr<Texture> Draw(Renderer& renderer) const;

 private:
  std::vector<Vec3> walked_;
  std::vector<Vec3> route_;
};

}  // namespace pel::desktop
