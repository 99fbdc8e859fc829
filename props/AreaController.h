#pragma once
// The proximity trigger on a placed item's root: the user's proxy (tag "Player") entering the
// root's trigger volume wakes the prop on the first child, leaving puts it to sleep.
#include "engine/core/GameObject.h"

namespace pel {

class AreaController : public Behaviour<AreaController> {
 public:
  static constexpr const char* kPlayerTag = "Player";

  /// The user's proxy while it is inside, else none.
  Ref<GameObject> m_player;
  /// The root's first child, the visible prop.
  Ref<GameObject> m_target;

  /// Makes the content type "AreaController" (no settings) known to content loading, for the
  /// floor model's own screens and effect objects.
  static void Register();

  void Awake() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  /// The root went inactive (also with the whole content root): the prop sleeps.
  void OnDisable() override;
};

}  // namespace pel
