#include "apps/desktop/NavigationSteps.h"

#include <cstdio>
#include <utility>

#include "apps/desktop/NavigationRecord.h"
#include "apps/desktop/SimulatedUser.h"
#include "apps/desktop/Timeline.h"
#include "engine/core/World.h"
#include "navigation/IsNavigationTarget.h"
#include "navigation/NavigationTargetListButton.h"
#include "navigation/NavigationTargets.h"
#include "navigation/PathMgr.h"

namespace pel::desktop {
namespace {

constexpr double kStuckSeconds = 5;

std::string Metres(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f m", value);
  return text;
}

float Flat(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

/// The registered destination whose name (`propName`) is `name`, or null; `names` lists them all.
GameObject* FindDestination(const std::string& name, std::string& names) {
  GameObject* found = nullptr;
  for (auto& [category, list] : NavigationTargets::NavigationTargetsDict()) {
    for (const Ref<GameObject>& ref : list) {
      GameObject* target = ref.Get();
      const auto* marker = target ? target->GetComponent<IsNavigationTarget>() : nullptr;
      if (!marker) continue;
      names += (names.empty() ? "\"" : ", \"") + marker->propName + "\"";
      if (marker->propName == name && !found) found = target;
    }
  }
  return found;
}

class NavigateStep : public ScenarioStep {
 public:
  explicit NavigateStep(std::string name) : name_(std::move(name)) {}
  std::string Describe() const override { return "navigate to " + name_; }
  StepState Advance(ScenarioContext& c, std::string& error) override {
    std::string names;
    GameObject* target = FindDestination(name_, names);
    PathMgr* manager = PathMgr::Instance();
    if (!target) {
      error = "no navigation destination named \"" + name_ + "\" (there are " + (names.empty() ? "none" : names) + ")";
      return StepState::Failed;
    }
    if (!manager) {
      error = "the scene has no navigation";
      return StepState::Failed;
    }
    GameObject* holder = GameObject::Create("button " + name_);
    auto* button = holder->AddComponent<NavigationTargetListButton>();
    button->SetText(name_);
    button->SetTarget(target);
    button->OnBtnClicked();
    GameObject::Destroy(holder);
    if (manager->m_target.Get() != target || !manager->destinationAccepted()) {
      error = "\"" + name_ + "\" cannot be reached on the floor";
      return StepState::Failed;
    }
    NavigationRecord& record = NavigationRecord::Of(c.world);
    record = NavigationRecord(c.world);
    record.started = true;
    record.target = name_;
    record.startedAt = c.world.time().time();
    record.routeLength = NavMesh::PathLength(manager->m_Agent->corners());
    if (c.timeline) c.timeline->Add("route to " + name_ + ": " + Metres(record.routeLength));
    return StepState::Done;
  }

 private:
  std::string name_;
};

std::string Ending(const NavigationRecord& record, float left) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f s", record.seconds);
  if (!record.arrived) return "the run to " + record.target + " ended " + Metres(left) + " away";
  return "arrived at " + record.target + " after " + seconds + ", walked " + Metres(record.distanceWalked) +
         ", the guide " + Metres(record.guideWalked);
}

class FollowStep : public ScenarioStep {
 public:
  std::string Describe() const override { return "follow the route"; }
  StepState Advance(ScenarioContext& c, std::string& error) override {
    PathMgr* manager = PathMgr::Instance();
    NavigationRecord& record = NavigationRecord::Of(c.world);
    if (!manager || !record.started) {
      error = "no navigation run was started";
      return StepState::Failed;
    }
    const double now = c.world.time().time();
    Measure(*manager, record);
    if (!manager->m_isMoving) {
      if (!moving_) return StepState::Running;
      record.seconds = now - record.startedAt;
      record.arrived = manager->destinationAccepted() && manager->dis <= PathMgr::kArrivedDistance;
      if (c.timeline) c.timeline->Add(Ending(record, manager->dis));
      return StepState::Done;
    }
    if (!std::exchange(moving_, true)) lastMove_ = now;
    if (!c.user.WalkTo(manager->lineEndPoint, 0, error)) return StepState::Failed;
    if (record.distanceWalked > lastProgress_ + 0.05f) {
      lastProgress_ = record.distanceWalked;
      lastMove_ = now;
    } else if (now > lastMove_ + kStuckSeconds) {
      error = "the user got stuck on the way to \"" + record.target + "\"";
      return StepState::Failed;
    }
    return StepState::Running;
  }

 private:
  void Measure(const PathMgr& manager, NavigationRecord& record) {
    const Vec3 user = manager.transform().position();
    const GameObject* guide = manager.duck.Get();
    const Vec3 guideAt = guide ? guide->transform().position() : Vec3(0);
    const GameObject* target = manager.m_target.Get();
    if (measured_ && manager.m_isMoving) {
      record.distanceWalked += Flat(user, user_);
      const bool shown = guide && guide->activeInHierarchy();
      if (shown) record.guideWalked += Flat(guideAt, guide_);
      const Vec3 goal = target ? target->transform().position() : user;
      ++frames_;
      if (shown && Flat(guideAt, goal) < Flat(user, goal)) ++ahead_;
      record.guideAhead = static_cast<float>(ahead_) / static_cast<float>(frames_);
    }
    measured_ = true;
    user_ = user;
    guide_ = guideAt;
  }

  bool moving_ = false;
  bool measured_ = false;
  int frames_ = 0;
  int ahead_ = 0;
  Vec3 user_{0, 0, 0};
  Vec3 guide_{0, 0, 0};
  float lastProgress_ = 0;
  double lastMove_ = 0;
};

}  // namespace

NavigationRecord& NavigationRecord::Of(World& world) { return world.Service<NavigationRecord>(); }

std::unique_ptr<ScenarioStep> MakeNavigateStep(std::string targetName) {
  return std::make_unique<NavigateStep>(std::move(targetName));
}

std::unique_ptr<ScenarioStep> MakeFollowStep() { return std::make_unique<FollowStep>(); }

}  // namespace pel::desktop
