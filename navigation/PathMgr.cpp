#include "navigation/PathMgr.h"

#include <utility>

#include "engine/core/Handheld.h"
#include "navigation/DuckController.h"
#include "navigation/NavigationPath.h"
#include "navigation/PlayerAgentController.h"
#include "navigation/UIARContent.h"
#include "ui/UIMgr.h"
#include "ui/UIPanelBase.h"
#include "ui/UITipsMgr.h"

namespace pel {
namespace {

Ref<PathMgr>& InstanceSlot() {
  static Ref<PathMgr> instance;
  return instance;
}

void SetActive(const Ref<GameObject>& object, bool on) {
  if (GameObject* o = object.Get()) o->SetActive(on);
}

}  // namespace

PathMgr* PathMgr::Instance() { return InstanceSlot().Get(); }

void PathMgr::Register() {
  UIPanelBase::stopNavigation = StopMovingNavigation;
  UIPanelBase::beginNavigation = BeginNavigation;
}

void PathMgr::StopMovingNavigation() {
  PathMgr* manager = Instance();
  if (manager && manager->m_isMoving) manager->StopNavigation();
}

void PathMgr::BeginNavigation(GameObject& target, const std::string&) {
  if (PathMgr* manager = Instance()) manager->SetLinePathDestination(target);
}

void PathMgr::Awake() {
  InstanceSlot() = Ref<PathMgr>(this);
  if (UITipsMgr* tips = UIMgr::Tips()) tips->pathManagerExists = [] { return Instance() != nullptr; };
}

void PathMgr::Start() {
  duck = duckObject;
  GameObject* guide = duck.Get();
  auto* controller = guide ? guide->GetComponent<DuckController>() : nullptr;
  if (controller) controller->playerAgertController = Ref<PlayerAgentController>(GetComponent<PlayerAgentController>());
}

void PathMgr::OnDestroy() {
  if (InstanceSlot().Get() == this) InstanceSlot().Reset();
}

void PathMgr::SetLinePathDestination(GameObject& target) {
  m_target = Ref<GameObject>(&target);
  // The distance shown during the entrance is this run's, not the end of the last one.
  dis = glm::distance(transform().position(), target.transform().position());
  accepted_ = false;
  if (NavMeshAgent* agent = m_Agent.Get()) {
    agent->SetEnabled(true);
    if (agent->isActiveAndEnabled()) accepted_ = agent->SetDestination(target.transform().position());
  }
  if (NavigationPath* path = navigationPath.Get()) path->gameObject()->SetActive(true);
  guidePending_ = false;
  running_ = true;
  StartRoutine(ShowDuck(transform().position(), ++run_));
}

// Each run owns its entrance: a stop or a newer run makes an older entrance end at its next wait.
Routine PathMgr::ShowDuck(Vec3 pos, uint64_t run) {
  if (GameObject* guide = duck.Get()) {
    guide->transform().SetPosition(pos + Vec3(0, 0, 1));
    guide->transform().SetLocalRotation(AngleAxis(90, vec3::right));
  }
  co_await WaitSeconds{kEntranceStepSeconds};
  if (run != run_) co_return;
  SetActive(duck, true);
  co_await WaitSeconds{kEntranceStepSeconds};
  if (run != run_) co_return;
  // The goal is this run's drawn route; until it is drawn the guide waits for it.
  if (drawnRun_ == run) {
    BeginGuide();
  } else {
    guidePending_ = true;
  }
  co_await WaitSeconds{kEntranceStepSeconds};
  if (run != run_) co_return;
  m_isMoving = true;
}

void PathMgr::BeginGuide() {
  GameObject* guide = duck.Get();
  auto* controller = guide ? guide->GetComponent<DuckController>() : nullptr;
  // It enters a metre ahead of the user, often within a metre of the drawn end.
  if (controller) controller->SetOff();
}

void PathMgr::Update() {
  NavMeshAgent* agent = m_Agent.Get();
  if (!m_isMoving || !accepted_ || !agent || !agent->isActiveAndEnabled()) return;
  dis = glm::distance(transform().position(), agent->destination());
  if (dis <= kArrivedDistance) {
    Handheld::Vibrate();
    EndRun();
  }
}

void PathMgr::EndRun() {
  if (UIARContent* panel = UIARContent::Current()) panel->SetBtnStopNavigationState(false);
  if (UIPanelBase::stopNavigation) {
    UIPanelBase::stopNavigation();
  } else {
    StopNavigation();
  }
}

void PathMgr::LateUpdate() {
  if (!m_target) return;
  if (NavMeshAgent* agent = m_Agent.Get()) {
    NavigationPath* path = navigationPath.Get();
    if (path && path->GeneratePath(agent->corners(), vec3::up)) {
      drawnRun_ = run_;
      if (std::exchange(guidePending_, false)) BeginGuide();
    }
    // Straight below the player in the world: the player turns with the phone, and an offset
    // along its own up axis would put the route's start behind a phone held tilted down.
    Transform& t = agent->transform();
    const Vec3 player = transform().position();
    t.SetPosition({player.x, t.position().y, player.z});
  }
  // A stopped run's distance is not shown: the stop button may be another run's by now.
  UIARContent* panel = UIARContent::Current();
  if (panel && running_) panel->ShowTargetDistance(dis);
}

void PathMgr::StopNavigation() {
  ++run_;
  guidePending_ = false;
  running_ = false;
  if (NavMeshAgent* agent = m_Agent.Get()) {
    agent->transform().SetLocalPosition({0, 0, 0});
    agent->transform().SetLocalRotation(IdentityQuat());
    agent->SetEnabled(false);
  }
  m_isMoving = false;
  SetActive(duck, false);
  lineEndPoint = {0, 0, 0};
  if (NavigationPath* path = navigationPath.Get()) path->gameObject()->SetActive(false);
}

}  // namespace pel
