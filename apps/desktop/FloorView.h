#pragma once
// The floor model as the phone's camera sees it: a copy of the loaded floor model's meshes,
// everything the floor bundle holds but the sub-roots the AR content hangs under (targets,
// props, adverts, videos, GIFs, effects, store titles), with its planes shown, which the module
// hides because a phone's camera shows the real floor. The copy carries meshes only, no
// behaviours or volumes, and stays inactive but while it is drawn, so nothing of the module ever
// meets it.
#include <functional>

#include "engine/core/GameObject.h"

namespace pel::desktop {

class FloorView {
 public:
  FloorView() = default;
  ~FloorView();
  FloorView(const FloorView&) = delete;
  FloorView& operator=(const FloorView&) = delete;

  /// Calls `draw` with the copy of the floor loaded now shown (made anew when the floor
  /// changes); false, without calling it, while no floor is loaded.
  bool Draw(const std::function<void(const GameObject& floor)>& draw);

 private:
  GameObject* Current();

  Ref<GameObject> source_;
  Ref<GameObject> copy_;
};

}  // namespace pel::desktop
