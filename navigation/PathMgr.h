#pragma once
// A navigation run started by the module's own controls: the destination goes to a navigation
// mesh agent under the player object, whose route is drawn every frame as the ribbon; the guide
// character makes its entrance in front of the user, and the run ends within 5 m of the goal.
#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"

namespace pel {

class NavigationPath;

class PathMgr : public Behaviour<PathMgr> {
 public:
  /// Distance to the agent's destination (m) at which a run has arrived.
  static constexpr float kArrivedDistance = 5;
  /// Each of the guide's three entrance steps waits this long (s).
  static constexpr double kEntranceStepSeconds = 0.15;

  /// The last one created, or null.
  static PathMgr* Instance();
  /// Gives the panels the navigation's stop and start (the navigation panel puts its own in
  /// their place).
  static void Register();
  /// Stops the run when one is moving; a stop during the guide's entrance is ignored.
  static void StopMovingNavigation();
  /// Starts a run to `target` (the label is the navigation panel's).
  static void BeginNavigation(GameObject& target, const std::string& targetName);

  /// Computes the routes; its horizontal offset under the player is reset every frame.
  Ref<NavMeshAgent> m_Agent;
  Ref<NavigationPath> navigationPath;
  /// The guide character's object (a scene setting); `duck` is taken from it at start.
  Ref<GameObject> duckObject;
  Ref<GameObject> duck;
  /// The end of the drawn stretch of route, the guide's goal; written by the drawing.
  Vec3 lineEndPoint{0, 0, 0};
  /// From the end of the guide's entrance until a stop.
  bool m_isMoving = false;
  /// The current destination; kept after a stop.
  Ref<GameObject> m_target;
  /// Metres from the player to the agent's destination, while moving.
  float dis = 0;

  void Awake() override;
  void Start() override;
  /// The arrival test.
  void Update() override;
  /// The route of this frame becomes the ribbon.
  void LateUpdate() override;
  void OnDestroy() override;

  /// Starts (or restarts) a run to `target`, replaying the guide's entrance.
  void SetLinePathDestination(GameObject& target);
  void StopNavigation();
  /// The agent took the current destination (a refused one never arrives).
  bool destinationAccepted() const { return accepted_; }
  /// A run was started and has not been stopped (its entrance included).
  bool running() const { return running_; }

 private:
  Routine ShowDuck(Vec3 pos, uint64_t run);
  void BeginGuide();
  void EndRun();

  uint64_t run_ = 0;
  uint64_t drawnRun_ = 0;
  bool accepted_ = false;
  bool guidePending_ = false;
  /// From SetLinePathDestination to StopNavigation.
  bool running_ = false;
};

}  // namespace pel
