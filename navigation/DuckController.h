#pragma once
// The guide character: walks ahead of the user to the end of the drawn route, waits there
// facing the user, sets off again when the user comes close, jumps to a user left far behind,
// and shows its tips near the destination. Its walking is done by the agent on its object.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"

namespace pel {

class PlayerAgentController;

enum class DuckState { disable = 0, idle = 1, moving = 2 };

class DuckController : public Behaviour<DuckController> {
 public:
  /// A goal this close (m) is not walked to.
  static constexpr float kGoalReach = 1;
  /// The walk ends this close to the agent's destination (m).
  static constexpr float kArrivedWithin = 1.5f;
  /// A waiting guide faces a user farther than this (m).
  static constexpr float kFaceBeyond = 1;
  /// A waiting guide sets off once the user is this close (m).
  static constexpr float kSetOffWithin = 3;
  /// A waiting guide jumps to a user this far away (m).
  static constexpr float kJumpFrom = 30;
  /// The tips show this close to the destination (m).
  static constexpr float kTipsWithin = 3;

  /// The user's position; set by PathMgr at start.
  Ref<PlayerAgentController> playerAgertController;
  /// Shown near the destination (a child, a scene setting).
  Ref<GameObject> Tips;
  Ref<NavMeshAgent> m_agent;
  Ref<Animator> m_animator;
  DuckState m_duckState = DuckState::disable;
  /// The last goal taken from PathMgr's lineEndPoint.
  Vec3 destination{0, 0, 0};

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  /// Walks to the newest end of the drawn route, unless it is within 1 m.
  void BeginNavigation();
  /// A run's first BeginNavigation: a goal within 1 m leaves the guide waiting (idle) rather
  /// than off, so it sets off once the route ahead has grown.
  void SetOff();
  void HideDuck();
  void StopNavigation() {}
  /// Fires `trigger` on the animation player, when there is one.
  void AnimationPlay(const std::string& trigger);

 private:
  void FaceUser(Vec3 user);
  void SetTipsActive(bool on);
};

}  // namespace pel
