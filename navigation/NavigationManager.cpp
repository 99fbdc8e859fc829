/*
 * Runs one navigation at a time towards a chosen target. InitializeNavigationManager gathers the
 * graph, player and path objects, and must succeed before InitializeNavigation or Update does any
 * work. InitializeNavigation stores the target and readies the guide; Update then repeats
 * TryToFindPath each frame while the state is Navigating. A route found there goes to Navigated,
 * which redraws the ribbon and releases a waiting guide. Arrival and StopNavigation both return to
 * NotNavigating, reset m_lastTarget and hide the ribbon.
 */
#include "navigation/NavigationManager.h"

#include <limits>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/Handheld.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "navigation/DuckController.h"
#include "navigation/IsNavigationTarget.h"
#include "navigation/NavigationGraphManager.h"
#include "navigation/NavigationPath.h"
#include "navigation/NavigationTargetListButton.h"
#include "navigation/PlayerAgentController.h"
#include "navigation/UIARContent.h"

namespace pel {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// No finite position equals this, so the comparison in InitializeNavigation treats the next
// destination as new, even the one just reached.
const Vec3 kNoTarget(-kInfinity, -kInfinity, -kInfinity);

Ref<NavigationManager>& InstanceSlot() {
  static Ref<NavigationManager> instance;
  return instance;
}

}  // namespace

NavigationManager* NavigationManager::Instance() {
  NavigationManager* manager = InstanceSlot().Get();
  if (!manager) Debug::LogError("No NavigationManager instance found. Ensure one exists in the scene.");
  return manager;
}

NavigationManager* NavigationManager::Existing() { return InstanceSlot().Get(); }

// Each corner is measured against its direct successor, not against the last one kept. Corners at
// x = 0, 0.5 and 2 give 0.5 and 2: the first is dropped for its 0.5 m gap, the second kept for its
// 1.5 m gap. Empty input gives an empty list.
void NavigationManager::SpaceCorners(std::span<const Vec3> corners, float heightOffset, std::vector<Vec3>& out) {
  out.clear();
  const Vec3 raise(0, heightOffset, 0);
  for (size_t i = 0; i + 1 < corners.size(); ++i) {
    if (glm::distance(corners[i], corners[i + 1]) > kCornerSpacing) out.push_back(corners[i] + raise);
  }
  if (!corners.empty()) out.push_back(corners.back() + raise);
}

void NavigationManager::Awake() {
  if (InstanceSlot().Get() && InstanceSlot().Get() != this) {
    Debug::LogError("NavigationManager: There must be only one NavigationManager in a scene.");
    GameObject::Destroy(this);
    return;
  }
  InstanceSlot() = Ref<NavigationManager>(this);
}

void NavigationManager::OnDestroy() {
  // A rejected duplicate is destroyed too, and must not clear the slot held by the first manager.
  if (InstanceSlot().Get() == this) InstanceSlot().Reset();
}

// Each missing piece returns before the flag at the end is set. A repeated call reuses the path
// object instead of instantiating a second one.
void NavigationManager::InitializeNavigationManager() {
  m_NavigationGraphManager = Ref<NavigationGraphManager>(GetComponent<NavigationGraphManager>());
  if (!m_NavigationGraphManager) {
    Debug::LogWarning("NavigationManager: Missing Navigation Graph Manager component.");
    return;
  }
  GameObject* player = playerAgentController ? playerAgentController->gameObject() : nullptr;
  if (!player) {
    Debug::LogWarning("NavigationManager: Could not find the main camera. Do you have the MainCamera tag applied?");
    return;
  }
  m_playerTransform = Ref<GameObject>(player);
  if (!navigationPathTemplate) {
    Debug::LogWarning("NavigationManager: Missing navigation path object reference.");
    return;
  }
  if (!m_navigationPathObject) {
    GameObject* path = GameObject::Instantiate(*navigationPathTemplate);
    path->SetActive(false);
    m_navigationPathObject = Ref<GameObject>(path);
    m_navigationPath = Ref<NavigationPath>(path->GetComponent<NavigationPath>());
  }
  if (!m_navigationPath) {
    Debug::LogWarning("NavigationManager: NavigationPath component in Navigation path is missing.");
    return;
  }
  m_managerInitialized = true;
}

void NavigationManager::Update() {
  IsNavigationTarget* target = m_NavigationTarget.Get();
  if (m_managerInitialized && m_navigationState == NavigationState::Navigating && target) TryToFindPath(*target);
}

void NavigationManager::InitializeNavigation(NavigationTargetListButton& button) {
  if (!m_managerInitialized) {
    Debug::LogWarning("NavigationManager: Navigation Manager not properly initialized.");
    return;
  }
  ReSetPathRoot();
  GameObject* target = button.target.Get();
  m_targetTransform = Ref<GameObject>(target);
  IsNavigationTarget* destination = target ? target->GetComponent<IsNavigationTarget>() : nullptr;
  m_NavigationTarget = Ref<IsNavigationTarget>(destination);
  PlayerAgentController* player = playerAgentController.Get();
  // The guide's rule is read against this run's destination, not the one the last drawing
  // left: every run starts the guide, re-selecting the destination under way does not.
  if (player && destination) player->targetPos = destination->position();
  DuckController* guide = duckController.Get();
  // While a run is under way m_lastTarget equals its destination, so choosing it again skips this
  // block; another destination, or the -infinity left by a finished run, enters it.
  if (player && m_lastTarget != player->targetPos) {
    // A guide already on show keeps its place when the destination changes; a hidden one appears
    // at the player.
    if (guide && !guide->gameObject()->activeSelf()) {
      guide->gameObject()->SetActive(true);
      guide->transform().SetPosition(player->transform().position());
    }
    // It sets off once this run's route is drawn, which is then its goal.
    guidePending_ = guide != nullptr;
    m_lastTarget = player->targetPos;
  }
  if (GameObject* path = m_navigationPathObject.Get()) path->SetActive(true);
  if (UIARContent* panel = UIARContent::Current()) {
    panel->SetBtnStopNavigationText(button.targetName);
    if (player && destination) panel->ShowTargetDistance(glm::distance(destination->position(), player->transform().position()));
  }
}

// Arrival is tested before any search. Leaving the Navigating state there keeps Update from coming
// back, so one arrival notifies once. Listeners are invoked after the run's state is reset, and
// the marker is hidden through the argument because a listener may have selected another target by
// then.
void NavigationManager::TryToFindPath(IsNavigationTarget& navigationTarget) {
  GameObject* player = m_playerTransform.Get();
  if (!player) return;
  const Vec3 p = player->transform().position();
  const Vec3 q = navigationTarget.position();
  if (glm::distance(q, p) < m_ArrivedDistanceThreshold) {
    m_lastTarget = kNoTarget;
    m_navigationActive = false;
    guidePending_ = false;
    SetPlayerAgentEnabled(false);
    m_navigationState = NavigationState::NotNavigating;
    UpdateNavigationUI(NavigationState::NotNavigating);
    if (DuckController* guide = duckController.Get()) guide->HideDuck();
    DisplayArrivedNotification();
    HideMarker(navigationTarget);
    return;
  }
  if (UIARContent* panel = UIARContent::Current()) panel->ShowTargetDistance(glm::distance(q, p));
  if (m_navigationMode == NavigationMode::Graph) {
    NavigationGraphManager* graph = m_NavigationGraphManager.Get();
    const std::vector<Vec3> route = graph ? graph->FindPath(p, q) : std::vector<Vec3>{};
    // With fewer than two points nothing is redrawn, so the previous ribbon stays until a later
    // search succeeds.
    if (route.size() >= 2) {
      Navigated(route);
    } else {
      UpdateNavigationUI(m_navigationState);
    }
    return;
  }
  if (m_navigationMode != NavigationMode::NavMesh) return;
  const std::vector<Vec3> path = FindPathNavMesh(p, q);
  // The state stays Navigating so that Update searches again next frame; a momentary lack of route
  // does not end the run.
  if (path.size() <= 1) {
    m_navigationState = NavigationState::Navigating;
    UpdateNavigationUI(NavigationState::Navigating);
    return;
  }
  Navigated(path);
  PlayerAgentController* controller = playerAgentController.Get();
  if (!controller) return;
  controller->targetPos = q;
  const Vec3 from = controller->transform().position();
  // Distances are straight lines from the player, not lengths along the route. Points 5, 12 and 18
  // m away select the one at 18; when none reaches 15 m, nextPoint keeps its value.
  for (const Vec3& point : path) {
    if (glm::distance(point, from) >= kNextPointDistance) {
      controller->nextPoint = point;
      break;
    }
  }
}

void NavigationManager::Navigated(const std::vector<Vec3>& path) {
  m_navigationActive = true;
  m_navigationState = NavigationState::Navigating;
  UpdateNavigationUI(NavigationState::Navigating);
  NavigationPath* drawing = m_navigationPath.Get();
  if (!drawing) return;
  const bool drawn = drawing->GeneratePath(path, vec3::up);
  drawing->pathWidth = m_pathWidth;
  // The short circuit matters: a failed drawing leaves guidePending_ set for the next frame, while
  // the first successful one clears it, so SetOff is called once per start. GeneratePath has to
  // run first because it publishes the guide's goal.
  if (drawn && std::exchange(guidePending_, false)) {
    if (DuckController* guide = duckController.Get()) guide->SetOff();
  }
}

std::vector<Vec3> NavigationManager::FindPathNavMesh(Vec3 startPosition, Vec3 targetPosition) const {
  std::vector<Vec3> corners;
  std::vector<Vec3> out;
  const std::shared_ptr<NavMesh> mesh = NavMesh::Active();
  // Only NoRoute is refused; the corners of any other status are used.
  if (!mesh || mesh->FindPath(startPosition, targetPosition, corners) == NavPathStatus::NoRoute) return out;
  SpaceCorners(corners, m_heightOffset, out);
  return out;
}

void NavigationManager::ReSetPathRoot() {
  GameObject* path = m_navigationPathObject.Get();
  if (!path) return;
  // The ribbon's vertices are built from world-space points, so its object must sit unparented at
  // the origin or the drawn route would be displaced.
  path->transform().SetParent(nullptr);
  path->transform().SetPositionAndRotation(Vec3(0), IdentityQuat());
  path->SetActive(false);
}

void NavigationManager::SetPathRoot() {
  if (changePathRoot) SetPlayerAgentEnabled(true);
}

void NavigationManager::UpdateNavigationUI(NavigationState state) {
  UIARContent* panel = UIARContent::Current();
  if (state == NavigationState::Navigating) {
    if (panel) panel->SetBtnStopNavigationState(true);
    return;
  }
  if (panel) panel->SetBtnStopNavigationState(false);
  ReSetPathRoot();
}

void NavigationManager::DisplayArrivedNotification() {
  Handheld::Vibrate();
  onTargetFound.Invoke(m_targetTransform.Get());
}

void NavigationManager::DisplayPathNotFoundNotification() {
  Handheld::Vibrate();
  onTargetNotFound.Invoke(m_targetTransform.Get());
}

void NavigationManager::ToggleTargetsList() {
  if (!m_managerInitialized) Debug::LogWarning("NavigationManager: Navigation Manager not properly initialized.");
}

// Ends the run without a notification. Deactivating the guide also makes the next run place it at
// the player again. m_NavigationTarget is kept, since HideTarget needs it and the state alone
// stops Update.
void NavigationManager::StopNavigation() {
  m_lastTarget = kNoTarget;
  guidePending_ = false;
  if (DuckController* guide = duckController.Get()) guide->gameObject()->SetActive(false);
  m_navigationActive = false;
  SetPlayerAgentEnabled(false);
  m_navigationState = NavigationState::NotNavigating;
  ReSetPathRoot();
  HideTarget();
}

void NavigationManager::SetPlayerAgentEnabled(bool on) {
  PlayerAgentController* player = playerAgentController.Get();
  auto* agent = player ? player->gameObject()->GetComponentInChildren<NavMeshAgent>(true) : nullptr;
  if (agent) agent->SetEnabled(on);
}

void NavigationManager::HideTarget() {
  if (IsNavigationTarget* target = m_NavigationTarget.Get()) HideMarker(*target);
}

// Only the marker goes: a hidden destination would leave the registry, and no list could offer
// it again.
void NavigationManager::HideMarker(IsNavigationTarget& target) {
  // The marker is found by position, so it must remain the target's first child.
  Transform* marker = target.transform().GetChild(0);
  if (marker) marker->gameObject()->SetActive(false);
}

}  // namespace pel
