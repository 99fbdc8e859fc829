/*
 * Steers a guide character through three states. BeginNavigation takes the goal from PathMgr and
 * starts the walk, Update ends it on arrival and then decides by the user's distance when to set
 * off again. Disabling the component resets the state, and Update alone does not leave that state:
 * BeginNavigation or SetOff has to be called.
 */
#include "navigation/DuckController.h"

#include "navigation/PathMgr.h"
#include "navigation/PlayerAgentController.h"

namespace pel {

void DuckController::Awake() {
  m_agent = Ref<NavMeshAgent>(GetComponent<NavMeshAgent>());
  m_animator = Ref<Animator>(gameObject()->GetComponentInChildren<Animator>(true));
}

void DuckController::OnEnable() {
  SetTipsActive(false);
  if (NavMeshAgent* agent = m_agent.Get()) agent->SetEnabled(true);
}

void DuckController::OnDisable() {
  if (NavMeshAgent* agent = m_agent.Get()) agent->SetEnabled(false);
  m_duckState = DuckState::disable;
  SetTipsActive(false);
}

void DuckController::BeginNavigation() {
  SetTipsActive(false);
  PathMgr* manager = PathMgr::Instance();
  if (!manager) return;
  destination = manager->lineEndPoint;
  // A goal within reach leaves the state as it was, so a waiting guide goes on waiting.
  if (glm::distance(transform().position(), destination) <= kGoalReach) return;
  if (NavMeshAgent* agent = m_agent.Get()) agent->SetDestination(destination);
  Animator* animator = m_animator.Get();
  // This runs every frame of a walk, so the trigger is fired only when the walk animation is not
  // playing yet.
  if (animator && animator->currentStateName(0) != "walk") AnimationPlay("walk");
  m_duckState = DuckState::moving;
}

void DuckController::SetOff() {
  BeginNavigation();
  if (m_duckState == DuckState::disable) m_duckState = DuckState::idle;
}

void DuckController::Update() {
  const PlayerAgentController* player = playerAgertController.Get();
  if (!player) return;
  const Vec3 user = player->transform().position();
  const Vec3 self = transform().position();
  const float d = glm::distance(self, user);
  NavMeshAgent* agent = m_agent.Get();
  // The walk steers by the second corner, so with fewer than two corners a moving guide keeps its
  // state and waits for a path.
  if (m_duckState == DuckState::moving && agent && agent->corners().size() >= 2) {
    if (glm::distance(self, agent->destination()) <= kArrivedWithin) {
      m_duckState = DuckState::idle;
      if (d > kSetOffWithin) FaceUser(user);
    } else {
      transform().LookAt(agent->corners()[1]);
      // Asking again each frame lets the guide follow a route end that moves on.
      BeginNavigation();
    }
  } else if (m_duckState == DuckState::idle) {
    // With the user 2 m away the guide turns and sets off, at 10 m it only turns, and at 30 m it
    // jumps to the user first.
    if (d > kFaceBeyond) FaceUser(user);
    if (d <= kSetOffWithin) {
      BeginNavigation();
    } else if (d >= kJumpFrom) {
      // Without an agent, or when Warp reports failure, the position is set directly.
      if (!agent || !agent->Warp(user)) transform().SetPosition(user);
      BeginNavigation();
    }
  }
  PathMgr* manager = PathMgr::Instance();
  const GameObject* target = manager ? manager->m_target.Get() : nullptr;
  // Checked in every state, after any jump. Tips once shown stay until BeginNavigation or a switch
  // of the component hides them.
  if (target && glm::distance(transform().position(), target->transform().position()) <= kTipsWithin) {
    SetTipsActive(true);
    FaceUser(user);
  }
}

void DuckController::HideDuck() { gameObject()->SetActive(false); }

void DuckController::AnimationPlay(const std::string& trigger) {
  if (Animator* animator = m_animator.Get()) animator->SetTrigger(trigger);
}

void DuckController::FaceUser(Vec3 user) {
  // Using the guide's own height keeps it level when the user's position is higher or lower.
  transform().LookAt(Vec3(user.x, transform().position().y, user.z));
}

void DuckController::SetTipsActive(bool on) {
  if (GameObject* tips = Tips.Get()) tips->SetActive(on);
}

}  // namespace pel
