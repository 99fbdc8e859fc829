/*
 * Scenario steps that start, follow and stop a navigation run by acting on the module as a user
 * would, with touches and walking. Each step is advanced once per frame until it is done or fails,
 * and keeps its progress in its own fields. The steps share the latest NavigationRecord of the
 * world: navigating creates it, following fills in its measurements, stopping closes it. Following
 * therefore needs a run started earlier, and fails without one. A run lives either on the mesh,
 * under PathMgr, or on the waypoint graph, under NavigationManager, and the record's source
 * decides which of the two is asked about it.
 */
#include "apps/desktop/NavigationSteps.h"

#include <cstdio>
#include <utility>

#include "apps/desktop/NavigationRecord.h"
#include "apps/desktop/SimulatedUser.h"
#include "apps/desktop/Timeline.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RecyclingList.h"
#include "engine/ui/RectTransform.h"
#include "navigation/CellItem.h"
#include "navigation/CellView.h"
#include "navigation/IsNavigationTarget.h"
#include "navigation/NavigationGraphManager.h"
#include "navigation/NavigationManager.h"
#include "navigation/NavigationPath.h"
#include "navigation/NavigationTargetListButton.h"
#include "navigation/NavigationTargets.h"
#include "navigation/PathMgr.h"
#include "navigation/ScrollerControl.h"
#include "navigation/UIARContent.h"
#include "ui/UIMainPanel.h"
#include "ui/UIPanelMgr.h"

namespace pel::desktop {
namespace {

// Seconds of frame clock the user may go without real progress while the route is being followed.
constexpr double kStuckSeconds = 5;
// Counted from the first frame of opening, so the press on the panel's button uses up part of it.
constexpr double kPanelSeconds = 3;

std::string Metres(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f m", value);
  return text;
}

// Distance over the ground, height left out: from (0, 0, 0) to (3, 2, 4) it is 5.
float Flat(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// Height differences count here, unlike in Flat. Fewer than two points give 0.
float Length(const std::vector<Vec3>& points) {
  float length = 0;
  for (size_t i = 1; i < points.size(); ++i) length += glm::distance(points[i - 1], points[i]);
  return length;
}

/// Pointer down in one frame, up in the next, at the middle of a UI element.
class UITouch {
 public:
  /// Done once the finger is lifted.
  bool Press(World& world, const GameObject& element) {
    const auto* rect = element.GetComponent<RectTransform>();
    const Vec2 at = rect ? rect->worldRect().center() : Vec2(0);
    if (phase_ == 0) world.input().TouchDown(0, at);
    if (phase_ == 1) world.input().TouchUp(0, at);
    // The first call puts the finger down, the second lifts it, and the third returns true, so the
    // caller looks at the result one frame after the lift. The phase then returns to 0 and the
    // same object can press again.
    if (++phase_ <= 2) return false;
    phase_ = 0;
    return true;
  }

 private:
  int phase_ = 0;
};

/// Shown, and the topmost element under its middle.
bool Reachable(const GameObject& element) {
  const auto* rect = element.GetComponent<RectTransform>();
  const auto* events = GameObject::FindObjectOfType<EventSystem>();
  if (!rect || !events || !element.activeInHierarchy()) return false;
  const GameObject* hit = events->Raycast(rect->worldRect().center());
  // A hit on a child, such as a button's label, counts as a hit on the element itself.
  return hit && (hit == &element || hit->transform().IsChildOf(element.transform()));
}

/// The registered destination whose name (`propName`) is `name`, or null; `names` lists them all.
GameObject* FindDestination(const std::string& name, std::string& names) {
  // The walk goes on after a match, because the error messages of the callers need the full list
  // of names. Of several destinations with the same name the first one is taken.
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

// Called only once the module has taken the destination, so an attempt that fails leaves no
// started record behind.
NavigationRecord& Begin(ScenarioContext& c, const std::string& name, const char* source) {
  NavigationRecord& record = NavigationRecords::Start(c.world);
  record.started = true;
  record.target = name;
  record.source = source;
  record.startedAt = c.world.time().time();
  return record;
}

// Starts a run in one of three ways. Over the graph, or in a scene without a content panel,
// everything happens in a single call; with a panel the step goes through its phases over several
// frames, as a user would open it, search and tap.
class NavigateStep : public ScenarioStep {
 public:
  NavigateStep(std::string name, bool graph) : name_(std::move(name)), graph_(graph) {}
  std::string Describe() const override { return "navigate to " + name_ + (graph_ ? " over the waypoint graph" : ""); }
  StepState Advance(ScenarioContext& c, std::string& error) override {
    if (graph_) return OverGraph(c, error);
    UIARContent* panel = UIARContent::Current();
    if (!panel) return ByListButton(c, error);
    // Checked in every frame before the phases, since TapEntry uses the manager without checking
    // it again.
    if (!PathMgr::Instance()) {
      error = "the scene has no navigation";
      return StepState::Failed;
    }
    switch (phase_) {
      case Phase::Open: return Open(c, *panel, error);
      case Phase::Search: return Search(c, *panel);
      case Phase::Tap: return TapEntry(c, *panel, error);
    }
    return StepState::Failed;
  }

 private:
  enum class Phase { Open, Search, Tap };

  StepState Open(ScenarioContext& c, UIARContent& panel, std::string& error) {
    const double now = c.world.time().time();
    // The negative start value marks the first call, the only one that decides between pressing
    // the button and showing the panel directly.
    if (openedAt_ < 0) {
      openedAt_ = now;
      UIPanelMgr* panels = UIPanelMgr::Instance();
      UIMainPanel* main = panels ? panels->m_MainPanel.Get() : nullptr;
      Button* button = main ? main->m_BtnARContent.Get() : nullptr;
      opening_ = button && Reachable(*button->gameObject()) ? button->gameObject() : nullptr;
      // Covered (a tips lies over the main panel) or hidden: the panel opens as its button would.
      if (!opening_) panel.Show(0, {});
    }
    // Cleared after the press so that the frames spent waiting for the panel do not touch the
    // button again.
    if (opening_ && !touch_.Press(c.world, *opening_)) return StepState::Running;
    opening_ = nullptr;
    // The panel has to have stopped moving as well, because a touch is aimed at where an element
    // is in that frame.
    if (panel.m_visible && !panel.isMove) {
      phase_ = Phase::Search;
      return StepState::Running;
    }
    if (now > openedAt_ + kPanelSeconds) {
      error = "the content panel did not open";
      return StepState::Failed;
    }
    return StepState::Running;
  }

  StepState Search(ScenarioContext& c, UIARContent& panel) {
    Button* search = panel.m_BtnSearch.Get();
    // Set again in each frame of the press, so the field holds the name when the button is
    // released.
    if (InputField* field = panel.m_inputField.Get()) field->SetText(name_);
    if (!search) {
      panel.OnBtnSearchClick();
    } else if (!touch_.Press(c.world, *search->gameObject())) {
      return StepState::Running;
    }
    // Reached only after the press is complete, so the count is that of the list after the search.
    if (c.timeline) c.timeline->Add("search \"" + name_ + "\": " + std::to_string(ScrollerControl::DataList().size()) + " shown");
    phase_ = Phase::Tap;
    return StepState::Running;
  }

  StepState TapEntry(ScenarioContext& c, UIARContent& panel, std::string& error) {
    // The entry is looked up once and then held, so that the touch goes down and up on the same
    // cell even if the list changes in between.
    if (!entry_) entry_ = Ref<CellItem>(FindEntry(panel));
    CellItem* entry = entry_.Get();
    if (!entry || !entry->CoverImageButton) {
      error = "no entry named \"" + name_ + "\" in the content panel";
      return StepState::Failed;
    }
    if (!touch_.Press(c.world, *entry->CoverImageButton->gameObject())) return StepState::Running;
    PathMgr* manager = PathMgr::Instance();
    GameObject* target = entry->targetObj.Get();
    // A tap alone proves nothing: the run counts as started only if the manager now heads for this
    // very object and has accepted it as a destination.
    if (!target || manager->m_target.Get() != target || !manager->destinationAccepted()) {
      error = "\"" + name_ + "\" cannot be reached on the floor";
      return StepState::Failed;
    }
    NavigationRecord& record = Begin(c, name_, "mesh");
    record.throughPanel = true;
    record.routeLength = NavMesh::PathLength(manager->m_Agent->corners());
    if (c.timeline) c.timeline->Add("route to " + name_ + ": " + Metres(record.routeLength) + " (from the content panel)");
    return StepState::Done;
  }

  // Looks only through the rows the list currently shows, which is why the search comes first: it
  // brings the wanted entry into view. Cells without data are passed over.
  CellItem* FindEntry(UIARContent& panel) const {
    ScrollerControl* control = panel.scrollerControl.Get();
    RecyclingList* list = control ? control->scroller.Get() : nullptr;
    if (!list) return nullptr;
    for (const auto& [row, view] : list->activeCellViews()) {
      CellView* cells = view ? view->GetComponent<CellView>() : nullptr;
      if (!cells) continue;
      for (const Ref<CellItem>& item : cells->Items()) {
        if (item && item->_data && item->targetObjName == name_) return item.Get();
      }
    }
    return nullptr;
  }

  // Without a content panel, a temporary list button is given the target and clicked in code, so
  // the run starts through the module's own handler. The button is needed for that one call only.
  // The target and the manager are checked before it is created.
  StepState ByListButton(ScenarioContext& c, std::string& error) {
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
    NavigationRecord& record = Begin(c, name_, "mesh");
    record.routeLength = NavMesh::PathLength(manager->m_Agent->corners());
    if (c.timeline) c.timeline->Add("route to " + name_ + ": " + Metres(record.routeLength));
    return StepState::Done;
  }

  StepState OverGraph(ScenarioContext& c, std::string& error) {
    std::string names;
    GameObject* target = FindDestination(name_, names);
    NavigationManager* navigation = NavigationManager::Existing();
    NavigationGraphManager* graph = NavigationGraphManager::Existing();
    if (!target) {
      error = "no navigation destination named \"" + name_ + "\" (there are " + (names.empty() ? "none" : names) + ")";
      return StepState::Failed;
    }
    if (!navigation || !navigation->m_managerInitialized || !graph || !PathMgr::Instance()) {
      error = "the scene has no waypoint navigation";
      return StepState::Failed;
    }
    // Asked for separately from the controller, to learn beforehand whether a route exists and how
    // long it is. It starts at the user's position, which is that of PathMgr's object.
    const std::vector<Vec3> route =
        graph->FindPath(PathMgr::Instance()->transform().position(), target->GetComponent<IsNavigationTarget>()->position());
    // A single point has no stretch to walk, so it counts as no route.
    if (route.size() < 2) {
      error = "no route over the waypoint graph to \"" + name_ + "\" (" + std::to_string(graph->m_Waypoints.size()) + " waypoints)";
      return StepState::Failed;
    }
    GameObject* holder = GameObject::Create("button " + name_);
    auto* button = holder->AddComponent<NavigationTargetListButton>();
    button->SetText(name_);
    button->SetTarget(target);
    // The mode is set first, so it is already in force when InitializeNavigation runs.
    navigation->m_navigationMode = NavigationMode::Graph;
    navigation->InitializeNavigation(*button);
    // Nothing in the module starts a run of this controller; the runner begins it here.
    navigation->m_navigationState = NavigationState::Navigating;
    GameObject::Destroy(holder);
    NavigationRecord& record = Begin(c, name_, "graph");
    record.routeLength = Length(route);
    if (c.timeline) {
      c.timeline->Add("route to " + name_ + " over " + std::to_string(route.size()) + " graph points: " + Metres(record.routeLength));
    }
    return StepState::Done;
  }

  std::string name_;
  bool graph_;
  Phase phase_ = Phase::Open;
  double openedAt_ = -1;
  GameObject* opening_ = nullptr;
  Ref<CellItem> entry_;
  UITouch touch_;
};

// The distance left is told only for a run that ended short of its destination; an arrival gives
// the time and the distances walked instead.
std::string Ending(const NavigationRecord& record, float left) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f s", record.seconds);
  if (!record.arrived) return "the run to " + record.target + " ended " + Metres(left) + " away";
  return "arrived at " + record.target + " after " + seconds + ", walked " + Metres(record.distanceWalked) +
         ", the guide " + Metres(record.guideWalked);
}

/// Notes the stop button's distance text; the timeline gets it every 5 m and over the last 5.
void ReadDistance(ScenarioContext& c, NavigationRecord& record) {
  UIARContent* panel = UIARContent::Current();
  Text* text = panel ? panel->m_stopDistanceText.Get() : nullptr;
  // A text that has not changed is skipped, so a distance that stays the same over many frames is
  // noted once at most.
  if (!text || text->text.empty() || text->text == record.distanceShown) return;
  record.distanceShown = text->text;
  const std::string digits = text->text.substr(std::string(UIARContent::kDistancePrefix).size());
  const int metres = std::atoi(digits.c_str());
  // The first reading is noted whatever it is. A run that starts at 23 gives lines at 23, 20, 15,
  // 10 and 5, then at 4, 3, 2 and 1, provided each of them is shown.
  const bool note = record.metresShown < 0 || (metres % 5 == 0) || metres < 5;
  record.metresShown = metres;
  if (note && c.timeline) c.timeline->Add("distance shown: " + text->text);
}

/// Whether the latest run is still under way: the module's own from its start (the guide's
/// entrance included) until it is stopped, a graph run while its controller navigates.
bool Live(const NavigationRecord& record) {
  if (record.source == "graph") {
    const NavigationManager* navigation = NavigationManager::Existing();
    return navigation && navigation->m_navigationState == NavigationState::Navigating;
  }
  const PathMgr* manager = PathMgr::Instance();
  return manager && manager->running();
}

// Walks the user towards the end of the drawn route, frame by frame, and measures the run on the
// way. It ends when the run stops moving, whether at the destination or not; the record tells
// which.
class FollowStep : public ScenarioStep {
 public:
  explicit FollowStep(float pitch) : pitch_(pitch) {}
  std::string Describe() const override { return "follow the route"; }
  StepState Advance(ScenarioContext& c, std::string& error) override {
    // The user's own pitch is saved on the first call only, since later calls would read the
    // tilted one. It is given back when the step is done and also when it fails.
    if (!std::exchange(started_, true)) heldPitch_ = c.user.pitch();
    const StepState state = Follow(c, error);
    // Held tilted down while following, so the ribbon and the guide ahead are in view.
    c.user.SetPitch(state == StepState::Running ? pitch_ : heldPitch_);
    return state;
  }

 private:
  StepState Follow(ScenarioContext& c, std::string& error) {
    PathMgr* manager = PathMgr::Instance();
    NavigationRecord& record = NavigationRecords::Last(c.world);
    NavigationManager* navigation = NavigationManager::Existing();
    const bool graph = record.source == "graph";
    // Last hands out a record that was never started when there are no runs, and the started flag
    // catches that. From here on a graph run can rely on its controller being there.
    if (!manager || !record.started || (graph && !navigation)) {
      error = "no navigation run was started";
      return StepState::Failed;
    }
    // Checked on the first call only. A run that has ended before the following begins is a
    // failure, while one that ends later is how this step finishes.
    if (!std::exchange(checked_, true) && (record.stopped || !Live(record))) {
      error = "the run to \"" + record.target + "\" has ended";
      return StepState::Failed;
    }
    const double now = c.world.time().time();
    GameObject* target = graph ? navigation->m_targetTransform.Get() : manager->m_target.Get();
    const Vec3 goal = target ? Goal(*target) : manager->transform().position();
    // Comes before the test for the end of the run, so the last stretch is part of the totals in
    // the closing line.
    Measure(*manager, goal, Ahead(*manager, navigation, graph), record);
    ReadDistance(c, record);
    const bool moving = graph ? navigation->m_navigationState == NavigationState::Navigating : manager->m_isMoving;
    if (!moving) {
      // A mesh run stands still during the guide's entrance, so the step waits until it has moved
      // once. A graph run has no such wait, and not navigating means it is over.
      if (!moving_ && !graph) return StepState::Running;
      record.seconds = now - record.startedAt;
      // A mesh run uses the distance PathMgr keeps itself, a graph run the straight line from the
      // user to the goal. Each is held against its own arrival distance.
      const float left = graph ? glm::distance(manager->transform().position(), goal) : manager->dis;
      record.arrived = graph ? left < navigation->m_ArrivedDistanceThreshold
                             : manager->destinationAccepted() && manager->dis <= PathMgr::kArrivedDistance;
      if (c.timeline) c.timeline->Add(Ending(record, left));
      return StepState::Done;
    }
    // The clock for getting stuck starts with the first moving frame, so time spent waiting for
    // the guide is not held against the user.
    if (!std::exchange(moving_, true)) lastMove_ = now;
    // The target is taken anew in each frame, because the end of the drawn route can shift as the
    // run goes on.
    if (!c.user.WalkTo(Ahead(*manager, navigation, graph), 0, error)) return StepState::Failed;
    // Small movements add up against the last mark: with the mark at 2.00 m, 2.04 m is no progress
    // yet and 2.06 m is. Moving the mark restarts the clock.
    if (record.distanceWalked > lastProgress_ + 0.05f) {
      lastProgress_ = record.distanceWalked;
      lastMove_ = now;
    } else if (now > lastMove_ + kStuckSeconds) {
      error = "the user got stuck on the way to \"" + record.target + "\"";
      return StepState::Failed;
    }
    return StepState::Running;
  }

  // A destination's marker gives the point to reach, which need not be the origin of its object.
  static Vec3 Goal(const GameObject& target) {
    const auto* destination = target.GetComponent<IsNavigationTarget>();
    return destination ? destination->position() : target.transform().position();
  }
  /// The far end of the drawn route, where a person following the ribbon heads.
  static Vec3 Ahead(const PathMgr& manager, const NavigationManager* navigation, bool graph) {
    if (!graph) return manager.lineEndPoint;
    const NavigationPath* path = navigation->m_navigationPath.Get();
    // With nothing drawn the user is sent to where they already stand, and so stays put until a
    // path appears.
    if (!path || path->drawnPoints().empty()) return manager.transform().position();
    return path->drawnPoints().back();
  }

  void Measure(const PathMgr& manager, Vec3 goal, Vec3 ribbonEnd, NavigationRecord& record) {
    const Vec3 user = manager.transform().position();
    const GameObject* guide = manager.duck.Get();
    const Vec3 guideAt = guide ? guide->transform().position() : Vec3(0);
    // The first call only stores the positions, as there is no earlier frame to measure a step
    // from.
    if (measured_) {
      record.distanceWalked += Flat(user, user_);
      const bool shown = guide && guide->activeInHierarchy();
      if (shown) record.guideWalked += Flat(guideAt, guide_);
      // Counted before the shares are worked out, so the divisor is at least 1. Frames with the
      // guide hidden count too and lower its shares: ahead in 150 of 200 frames gives 0.75.
      ++frames_;
      if (shown && Flat(guideAt, goal) < Flat(user, goal)) ++ahead_;
      if (shown && InView(GuideMiddle(*guide))) ++guideSeen_;
      if (InView(ribbonEnd)) ++ribbonSeen_;
      const auto share = [&](int n) { return static_cast<float>(n) / static_cast<float>(frames_); };
      record.guideAhead = share(ahead_);
      record.guideInView = share(guideSeen_);
      record.ribbonInView = share(ribbonSeen_);
    }
    measured_ = true;
    user_ = user;
    // Kept up to date while the guide is hidden as well, so moves made out of sight are not added
    // to its distance once it is shown.
    guide_ = guideAt;
  }

  /// The middle of the guide's volume, else its feet.
  static Vec3 GuideMiddle(const GameObject& guide) {
    const auto* volume = guide.GetComponent<Collider>();
    return volume ? volume->worldShape().center : guide.transform().position();
  }
  static bool InView(Vec3 point) {
    const Camera* camera = Camera::main();
    if (!camera) return false;
    const Vec3 v = camera->WorldToViewportPoint(point);
    // A point behind the camera can still fall within 0 to 1 on both axes, hence the test on z.
    // Whether something stands in front of the point is not considered.
    return v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
  }

  float pitch_;
  float heldPitch_ = 0;
  bool started_ = false;
  bool checked_ = false;
  int guideSeen_ = 0;
  int ribbonSeen_ = 0;
  bool moving_ = false;
  bool measured_ = false;
  int frames_ = 0;
  int ahead_ = 0;
  Vec3 user_{0, 0, 0};
  Vec3 guide_{0, 0, 0};
  float lastProgress_ = 0;
  double lastMove_ = 0;
};

// Presses the stop button and tells from the run's state before and after whether the press had an
// effect. A press that is ignored also completes the step, and leaves the record running.
class StopStep : public ScenarioStep {
 public:
  std::string Describe() const override { return "press the stop button"; }
  StepState Advance(ScenarioContext& c, std::string& error) override {
    UIARContent* panel = UIARContent::Current();
    Button* stop = panel ? panel->m_btnStopNavigation.Get() : nullptr;
    PathMgr* manager = PathMgr::Instance();
    // The button has to be visible only before the press starts, since the press itself may hide
    // it while the step is still finishing.
    if (!stop || !manager || (!pressing_ && !stop->gameObject()->activeInHierarchy())) {
      error = "the stop button is not shown";
      return StepState::Failed;
    }
    NavigationRecord& record = NavigationRecords::Last(c.world);
    // The state is taken before the finger goes down. Afterwards a run that was just stopped would
    // look the same as one that had never been under way.
    if (!std::exchange(pressing_, true)) {
      ReadDistance(c, record);
      live_ = record.started && !record.stopped && Live(record);
      // A mesh run that is live but not yet moving is in the guide's entrance.
      entrance_ = live_ && record.source != "graph" && !manager->m_isMoving;
    }
    if (!touch_.Press(c.world, *stop->gameObject())) return StepState::Running;
    // Either there was nothing to stop, or the run has outlived the press.
    if (!live_ || Live(record)) {
      // The module ignores a press during the guide's entrance; the run goes on.
      const std::string why = entrance_ ? " during the guide's entrance" : live_ ? "" : " with no run under way";
      if (c.timeline) c.timeline->Add("the stop button was pressed" + why + ": ignored" + (live_ ? ", the run to " + record.target + " goes on" : ""));
      return StepState::Done;
    }
    record.stopped = true;
    record.seconds = c.world.time().time() - record.startedAt;
    const float left = record.source == "graph" ? GraphDistance() : manager->dis;
    if (c.timeline) c.timeline->Add("stopped the run to " + record.target + ", " + Metres(left) + " away");
    return StepState::Done;
  }

 private:
  /// From the user to the graph run's destination.
  static float GraphDistance() {
    const NavigationManager* navigation = NavigationManager::Existing();
    const IsNavigationTarget* target = navigation ? navigation->m_NavigationTarget.Get() : nullptr;
    const PathMgr* manager = PathMgr::Instance();
    // Gives 0 when the target or the user's object is missing.
    return target && manager ? glm::distance(target->position(), manager->transform().position()) : 0;
  }

  UITouch touch_;
  bool pressing_ = false;
  bool live_ = false;
  bool entrance_ = false;
};

}  // namespace

// The records are a service of the world, so each world has its own list.
NavigationRecords& NavigationRecords::Of(World& world) { return world.Service<NavigationRecords>(); }

NavigationRecord& NavigationRecords::Last(World& world) {
  std::vector<NavigationRecord>& runs = Of(world).runs;
  // Callers always get a record to read; its started flag stays false until a run begins.
  if (runs.empty()) runs.emplace_back();
  return runs.back();
}

NavigationRecord& NavigationRecords::Start(World& world) {
  std::vector<NavigationRecord>& runs = Of(world).runs;
  // An unstarted record left by Last is used up instead of being kept as an empty run. Adding a
  // record may move the others in memory, so a reference from Last or Start must not be held
  // across a later Start.
  if (runs.empty() || runs.back().started) runs.emplace_back();
  return runs.back();
}

std::unique_ptr<ScenarioStep> MakeNavigateStep(std::string targetName, bool overGraph) {
  return std::make_unique<NavigateStep>(std::move(targetName), overGraph);
}

std::unique_ptr<ScenarioStep> MakeFollowStep(float pitch) { return std::make_unique<FollowStep>(pitch); }

std::unique_ptr<ScenarioStep> MakeStopStep() { return std::make_unique<StopStep>(); }

}  // namespace pel::desktop
