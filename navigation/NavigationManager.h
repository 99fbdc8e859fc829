#pragma once
// A self-contained navigation controller: while navigating it searches a route from the player
// to the chosen target every frame (over the waypoint graph or the navigation mesh), draws it,
// feeds the content panel's stop button, walks the guide along the drawn route, and ends the
// run within 1 m of the target with a notification. It also holds the waypoint editor's flag.
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/GameObject.h"
#include "navigation/NavigationEvent.h"

namespace pel {

class DuckController;
class IsNavigationTarget;
class NavigationGraphManager;
class NavigationPath;
class NavigationTargetListButton;
class PlayerAgentController;

enum class NavigationMode { NavMesh = 0, Graph = 1 };
enum class NavigationState { NotNavigating = 0, Navigating = 1 };

class NavigationManager : public Behaviour<NavigationManager> {
 public:
  /// Corners closer than this to the next one are dropped (m).
  static constexpr float kCornerSpacing = 0.75f;
  /// The player agent controller's `nextPoint` is the first route point at least this far (m).
  static constexpr float kNextPointDistance = 15;

  /// The registered manager; null with an error line when there is none.
  static NavigationManager* Instance();
  /// The registered manager or null, silently.
  static NavigationManager* Existing();
  /// Navigation-mesh corners raised by `heightOffset`, each kept only when more than 0.75 m
  /// from the next, the last always kept; into `out` (cleared first).
  static void SpaceCorners(std::span<const Vec3> corners, float heightOffset, std::vector<Vec3>& out);

  /// Template of the path object; it must carry a NavigationPath.
  std::shared_ptr<GameObject> navigationPathTemplate;
  Ref<PlayerAgentController> playerAgentController;
  Ref<DuckController> duckController;
  NavigationMode m_navigationMode = NavigationMode::NavMesh;
  /// Read by the waypoint editor.
  bool inEditMode = false;
  /// A run ends strictly within this distance of the target (m).
  float m_ArrivedDistanceThreshold = 1;
  /// Copied into the path's width after each drawing (m).
  float m_pathWidth = 0.3f;
  /// Raises navigation-mesh corners (m).
  float m_heightOffset = 0.5f;
  NavigationEvent onTargetFound;
  NavigationEvent onTargetNotFound;
  bool m_managerInitialized = false;
  bool m_navigationActive = false;
  Ref<GameObject> m_targetTransform;
  Ref<IsNavigationTarget> m_NavigationTarget;
  Ref<GameObject> m_playerTransform;
  Ref<GameObject> m_navigationPathObject;
  Ref<NavigationPath> m_navigationPath;
  /// The route source in graph mode, on the same object.
  Ref<NavigationGraphManager> m_NavigationGraphManager;
  NavigationState m_navigationState = NavigationState::NotNavigating;
  /// The last target the guide was started for; -infinity before the first run and once a run
  /// ends.
  Vec3 m_lastTarget{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()};
  bool changePathRoot = false;

  /// The first manager registers itself; a later one logs an error and destroys itself.
  void Awake() override;
  void Start() override { InitializeNavigationManager(); }
  void Update() override;
  void OnDestroy() override;

  void InitializeNavigationManager();
  /// Prepares a run to the button's target (the state is left as it is).
  void InitializeNavigation(NavigationTargetListButton& button);
  void TryToFindPath(IsNavigationTarget& navigationTarget);
  /// The route over the navigation mesh as SpaceCorners gives it; empty without a route.
  std::vector<Vec3> FindPathNavMesh(Vec3 startPosition, Vec3 targetPosition) const;
  void ReSetPathRoot();
  void SetPathRoot();
  void UpdateNavigationUI(NavigationState state);
  void DisplayArrivedNotification();
  void DisplayPathNotFoundNotification();
  void ToggleTargetsList();
  void ToggleEditMode() { inEditMode = !inEditMode; }
  void StopNavigation();
  bool navigationActive() const { return m_navigationActive; }

 private:
  void Navigated(const std::vector<Vec3>& path);
  void SetPlayerAgentEnabled(bool on);
  void HideTarget();
  static void HideMarker(IsNavigationTarget& target);

  /// The guide was started for this run and sets off at its first drawing.
  bool guidePending_ = false;
};

}  // namespace pel
