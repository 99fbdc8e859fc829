/*
 * Checks route finding between waypoints, editing waypoints by pointer, the editor's panel
 * switcher and the button that previews a new node. The route tests call
 * NavigationGraphManager::FindPath on small hand-laid graphs and then on 150 random ones, where a
 * reference search written out here must return the identical points. The fixtures build on each
 * other: NavigationGraphTest supplies the manager and a log of warnings, and WaypointEditTest adds
 * a camera, edit mode and two unlinked waypoints. Waypoints register during the frame that Begin()
 * runs, so a route over them can be asked for only afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "navigation/AddNode.h"
#include "navigation/NavigationGraphManager.h"
#include "navigation/NavigationManager.h"
#include "navigation/Waypoint.h"
#include "navigation/WaypointsUI.h"
#include "tests/support/TestWorld.h"

namespace pel::test {
namespace {

/// The search as first written down: plain lists, linear scans, a map kept as a list of pairs.
/// The manager must give exactly the same answers.
namespace plain {

// Links are raw pointers, so a node must not move while a Graph refers to it. GCost and Parent are
// the working state of one search, which is why FindPath builds new nodes on each call.
struct PNode {
  Vec3 position{0, 0, 0};
  std::vector<PNode*> neighbours;
  float GCost = 0;
  PNode* Parent = nullptr;
};

// The order of entries affects the answer, because Join scans them front to back and keeps the
// earlier link on a tie. The lists are not owned: a waypoint's entry points into FindPath's lists,
// while a joined node's entry points at its own neighbours, so a later Join edits those in place.
struct Graph {
  std::vector<std::pair<PNode*, std::vector<PNode*>*>> entries;
  // Null means the node was never entered. Join and Search use the result unchecked, relying on
  // FindPath to enter the waypoints and on Join to enter the nodes it adds.
  std::vector<PNode*>* Get(PNode* n) {
    for (auto& [key, list] : entries) {
      if (key == n) return list;
    }
    return nullptr;
  }
};

bool Contains(const std::vector<PNode*>& list, PNode* n) { return std::find(list.begin(), list.end(), n) != list.end(); }

// Ties search into the graph by splitting the nearest link a0-b0: insert is placed at the nearest
// point on it and linked both ways with a0, b0 and search, and the direct link is taken out. A
// one-way link split like this can then be walked in both directions. Returns false, with the
// graph unchanged, when no link could be chosen.
bool Join(PNode& search, PNode& insert, Graph& graph) {
  float best = INFINITY;
  Vec3 point(0);
  PNode* a0 = nullptr;
  PNode* b0 = nullptr;
  // The pairs are copied out before anything changes, since the code below alters the same lists.
  // A two-way link appears twice, once from each end.
  std::vector<std::pair<PNode*, PNode*>> edges;
  for (auto& [key, list] : graph.entries) {
    for (PNode* n : *list) edges.push_back({key, n});
  }
  const Vec3 p = search.position;
  for (auto [ea, eb] : edges) {
    const Vec3 a = ea->position, b = eb->position;
    // t places the projection of p along the link, 0 at a and 1 at b. For p = (-8, 0, 1) and a
    // link from (-5, 0, 1) to (5, 0, 1) it is -30 / 100 = -0.3, so the nearer end a is used
    // instead of a point beyond the link.
    const float t = glm::dot(p - a, b - a) / glm::dot(b - a, b - a);
    Vec3 c;
    if (t < 0 || t > 1) {
      c = glm::dot(a - p, a - p) < glm::dot(b - p, b - p) ? a : b;
    } else {
      c = a + (glm::dot(p - a, b - a) / glm::dot(b - a, b - a)) * (b - a);
    }
    const float d = glm::dot(c - p, c - p);
    // Strictly less, so the first of several equally near links wins. A link whose ends share a
    // position gives 0 / 0 above, and since a comparison with NaN is false, it is never chosen.
    if (d < best) {
      best = d;
      point = c;
      a0 = ea;
      b0 = eb;
    }
  }
  if (!a0) return false;
  insert.position = point;
  insert.neighbours.push_back(a0);
  insert.neighbours.push_back(b0);
  graph.Get(a0)->push_back(&insert);
  graph.Get(b0)->push_back(&insert);
  // Removes one occurrence only, so a link listed twice keeps its second copy. Where the reverse
  // link never existed, nothing happens.
  auto drop = [](std::vector<PNode*>& list, PNode* n) {
    auto at = std::find(list.begin(), list.end(), n);
    if (at != list.end()) list.erase(at);
  };
  drop(*graph.Get(a0), b0);
  drop(*graph.Get(b0), a0);
  insert.neighbours.push_back(&search);
  search.neighbours.push_back(&insert);
  // Once entered, the connector between insert and search counts as a link itself, so joining the
  // end point can split the connector of the start.
  graph.entries.push_back({&insert, &insert.neighbours});
  graph.entries.push_back({&search, &search.neighbours});
  return true;
}

// Searches breadth-first: open is a queue, and GCost is handed on without adding any length, so it
// stays 0 for all nodes. The result is therefore a route with the fewest links, not the shortest
// one, and the order of the neighbour lists decides between equals. The points run from start to
// end inclusive; the list is empty if end cannot be reached.
std::vector<Vec3> Search(PNode& start, PNode& end, Graph& graph) {
  std::vector<PNode*> open{&start};
  std::vector<PNode*> closed;
  while (!open.empty()) {
    PNode* current = open.front();
    open.erase(open.begin());
    closed.push_back(current);
    if (current == &end) {
      std::vector<Vec3> path;
      // Start is closed first and so never receives a Parent. The walk back stops on it, and its
      // position is added separately.
      for (PNode* n = &end; n != &start; n = n->Parent) path.push_back(n->position);
      path.push_back(start.position);
      std::reverse(path.begin(), path.end());
      return path;
    }
    for (PNode* n : *graph.Get(current)) {
      if (Contains(closed, n)) continue;
      if (current->GCost < n->GCost || !Contains(open, n)) {
        n->GCost = current->GCost;
        n->Parent = current;
        if (!Contains(open, n)) open.push_back(n);
      }
    }
  }
  return {};
}

std::vector<Vec3> FindPath(const std::vector<Vec3>& at, const std::vector<std::vector<int>>& links, Vec3 from, Vec3 to) {
  if (at.empty()) return {};
  // Sized once and not resized afterwards, because the graph and the lists keep pointers to the
  // elements.
  std::vector<PNode> nodes(at.size());
  std::vector<std::vector<PNode*>> lists(at.size());
  Graph graph;
  for (size_t i = 0; i < at.size(); ++i) nodes[i].position = at[i];
  for (size_t i = 0; i < at.size(); ++i) {
    for (int j : links[i]) lists[i].push_back(&nodes[static_cast<size_t>(j)]);
    graph.entries.push_back({&nodes[i], &lists[i]});
  }
  PNode start, in, end, out;
  // Only the start is lowered, matching the manager: a request from y = 0.25 begins at y = 0.
  start.position = from + Vec3(0, -0.25f, 0);
  end.position = to;
  // Without a connection to join (where the first transcription failed) there is no route.
  if (!Join(start, in, graph) || !Join(end, out, graph)) return {};
  return Search(start, end, graph);
}

}  // namespace plain

class NavigationGraphTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    manager_ = GameObject::Create("NavigationManager")->AddComponent<NavigationGraphManager>();
    // Keeping the warnings in a list lets a test compare it as a whole, which catches an extra
    // message as well as a missing one.
    listener_ = Debug::AddListener([this](const std::string& message, const std::string&, LogType type) {
      if (type == LogType::Warning) warnings_.push_back(message);
    });
  }
  void TearDown() override {
    // The callback captures this, so it has to go before the fixture does.
    Debug::RemoveListener(listener_);
    WorldTest::TearDown();
  }

  Waypoint& At(const std::string& name, Vec3 position) {
    GameObject* object = GameObject::Create(name);
    object->transform().SetPosition(position);
    object->AddComponent<SphereCollider>()->radius = 0.3f;
    auto* waypoint = object->AddComponent<Waypoint>();
    waypoints_.push_back(waypoint);
    return *waypoint;
  }
  // Appends to both lists, so the order of Link calls sets the neighbour order, and with it which
  // of two equally long routes is found first.
  static void Link(Waypoint& a, Waypoint& b) {
    a.neighbours.emplace_back(&b);
    b.neighbours.emplace_back(&a);
  }
  /// Starts the waypoints made so far (they register themselves).
  void Begin() { Run(1); }

  NavigationGraphManager* manager_ = nullptr;
  std::vector<Waypoint*> waypoints_;
  std::vector<std::string> warnings_;
  int listener_ = 0;
};

// False for an empty path too, so a test that expects a point to be absent also needs a check that
// a route was found.
bool Passes(const std::vector<Vec3>& path, Vec3 point) {
  return std::any_of(path.begin(), path.end(), [&](Vec3 p) { return glm::distance(p, point) < 1e-4f; });
}

// A-Far-D is about 80.6 m long and A-P-Q-D about 10.3 m, yet the first has two links against
// three. The test pins down that links are counted and lengths ignored.
TEST_F(NavigationGraphTest, TwoLongConnectionsBeatThreeShortOnes) {
  Waypoint& a = At("A", {0, 0, 0});
  Waypoint& far = At("Far", {5, 0, 40});
  Waypoint& p = At("P", {3, 0, 1});
  Waypoint& q = At("Q", {7, 0, 1});
  Waypoint& d = At("D", {10, 0, 0});
  Link(a, p);
  Link(p, q);
  Link(q, d);
  Link(a, far);
  Link(far, d);
  Begin();
  const std::vector<Vec3> path = manager_->FindPath({0, 0.25f, -1}, {10, 0, -1});
  EXPECT_TRUE(Passes(path, far.position()));
  EXPECT_FALSE(Passes(path, p.position()));
  EXPECT_FALSE(Passes(path, q.position()));
  ASSERT_GE(path.size(), 2u);
  EXPECT_EQ(path.front(), Vec3(0, 0, -1)) << "the start is lowered by a quarter metre";
  EXPECT_EQ(path.back(), Vec3(10, 0, -1)) << "the destination is used as it is";
  (void)d;
}

// In the third case the start joins C - D at (0, 0, -1), giving a connector down to (0, 0, -10).
// The end (1, 0, -5) is 1 m from that connector and 4 m from C - D, so it joins the connector at
// (0, 0, -5) and the route never reaches a waypoint. In the other two cases the end lies on E, so
// its joining point and the end itself repeat the same position.
TEST_F(NavigationGraphTest, TheStartJoinsTheNearestConnectionTheEarlierOneOnATie) {
  struct Case {
    const char* what;
    Vec3 start;
    Vec3 end;
    std::vector<Vec3> path;
  };
  // A - B runs along z = 1 and C - D along z = -1, both 10 m long; B and D meet E further east.
  const std::vector<Case> cases = {
      {"equally near both: the earlier connection", {0, 0.25f, 0}, {5, 0, 5}, {{0, 0, 0}, {0, 0, 1}, {5, 0, 1}, {5, 0, 5}, {5, 0, 5}}},
      {"past the dead end: its last waypoint", {-8, 0.25f, 1}, {5, 0, 5}, {{-8, 0, 1}, {-5, 0, 1}, {5, 0, 1}, {5, 0, 5}, {5, 0, 5}}},
      {"nearest the start's connector", {0, 0.25f, -10}, {1, 0, -5}, {{0, 0, -10}, {0, 0, -5}, {1, 0, -5}}},
  };
  // A and B are made and linked before C and D, which is what settles the tie in the first case.
  Waypoint& a = At("A", {-5, 0, 1});
  Waypoint& b = At("B", {5, 0, 1});
  Waypoint& c = At("C", {-5, 0, -1});
  Waypoint& d = At("D", {5, 0, -1});
  Waypoint& e = At("E", {5, 0, 5});
  Link(a, b);
  Link(c, d);
  Link(b, e);
  Link(d, e);
  Begin();
  for (const Case& k : cases) {
    const std::vector<Vec3> path = manager_->FindPath(k.start, k.end);
    // Fatal on a mismatch, because the loop below uses the actual length to index the expected
    // points.
    ASSERT_EQ(path.size(), k.path.size()) << k.what;
    for (size_t i = 0; i < path.size(); ++i) EXPECT_LT(glm::distance(path[i], k.path[i]), 1e-5f) << k.what << " point " << i;
  }
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(NavigationGraphTest, NoWaypointsIsSilentAndWaypointsWithoutLinksWarn) {
  EXPECT_TRUE(manager_->FindPath({0, 0, 0}, {5, 0, 5}).empty());
  EXPECT_TRUE(warnings_.empty()) << "an empty registry logs nothing";
  At("A", {0, 0, 0});
  At("B", {5, 0, 0});
  Begin();
  EXPECT_TRUE(manager_->FindPath({0, 0, 0}, {5, 0, 5}).empty());
  // Comparing the whole list also proves that the earlier query on the empty registry added
  // nothing and that this one warned exactly once.
  EXPECT_EQ(warnings_, std::vector<std::string>{"NAVIGATION GRAPH MANAGER: Path could not be found"});
}

// Both routes have equally many links, and Over comes first in A's list, so it is taken while it
// exists. The test does not unlink it from A and C, so the second query must cope with that by
// itself.
TEST_F(NavigationGraphTest, ADestroyedWaypointIsLeftOutOfTheSearch) {
  Waypoint& a = At("A", {0, 0, 0});
  Waypoint& over = At("Over", {5, 0, 5});
  Waypoint& under = At("Under", {5, 0, -5});
  Waypoint& c = At("C", {10, 0, 0});
  Link(a, over);
  Link(a, under);
  Link(over, c);
  Link(under, c);
  Begin();
  EXPECT_TRUE(Passes(manager_->FindPath({-1, 0.25f, 0}, {11, 0, 0}), {5, 0, 5})) << "the first found route";
  GameObject::Destroy(over.gameObject());
  Run(1);
  const std::vector<Vec3> path = manager_->FindPath({-1, 0.25f, 0}, {11, 0, 0});
  EXPECT_TRUE(Passes(path, {5, 0, -5}));
  EXPECT_FALSE(Passes(path, {5, 0, 5}));
  (void)c;
}

TEST_F(NavigationGraphTest, DeletingAllWaypointsDestroysEachAndEmptiesTheRegistry) {
  Link(At("A", {0, 0, 0}), At("B", {5, 0, 0}));
  Begin();
  manager_->DeleteAllWaypoints();
  Run(1);
  EXPECT_TRUE(manager_->m_Waypoints.empty());
  EXPECT_EQ(GameObject::Find("A"), nullptr);
  EXPECT_EQ(GameObject::Find("B"), nullptr);
}

TEST_F(NavigationGraphTest, RandomGraphsGiveExactlyThePlainSearchesAnswers) {
  // A fixed seed repeats the same rounds on each run with the same standard library; the
  // distributions may draw differently under another one.
  std::mt19937 random(14);
  auto coordinate = [&](int range) { return static_cast<float>(std::uniform_int_distribution<int>(-range, range)(random)); };
  int found = 0;
  for (int round = 0; round < 150; ++round) {
    const int count = std::uniform_int_distribution<int>(1, 9)(random);
    std::vector<Vec3> at;
    std::vector<std::vector<int>> links(static_cast<size_t>(count));
    std::vector<Waypoint*> made;
    for (int i = 0; i < count; ++i) {
      // A small lattice makes equal distances and shared positions common.
      at.push_back({coordinate(3), 0, coordinate(3)});
      made.push_back(&At("W" + std::to_string(i), at.back()));
    }
    const int linkCount = std::uniform_int_distribution<int>(0, count * 2)(random);
    for (int k = 0; k < linkCount; ++k) {
      const int i = std::uniform_int_distribution<int>(0, count - 1)(random);
      const int j = std::uniform_int_distribution<int>(0, count - 1)(random);
      // The index list and the real neighbours must grow in the same order, or ties would be
      // settled differently in the two searches. i may equal j and a pair may be drawn again, so
      // self-links and duplicates are covered.
      links[static_cast<size_t>(i)].push_back(j);
      made[static_cast<size_t>(i)]->neighbours.emplace_back(made[static_cast<size_t>(j)]);
      // About one link in three stays one-way.
      if (random() % 3 != 0) {
        links[static_cast<size_t>(j)].push_back(i);
        made[static_cast<size_t>(j)]->neighbours.emplace_back(made[static_cast<size_t>(i)]);
      }
    }
    Begin();
    const Vec3 from(coordinate(4), 0.25f, coordinate(4));
    const Vec3 to(coordinate(4), 0, coordinate(4));
    const std::vector<Vec3> expected = plain::FindPath(at, links, from, to);
    const std::vector<Vec3> path = manager_->FindPath(from, to);
    // Compares the floats exactly, so the manager has to do the same arithmetic as the plain
    // search, not merely find an equivalent route.
    ASSERT_EQ(path, expected) << "round " << round;
    found += path.size() > 1 ? 1 : 0;
    // Clears the registry for the next round, since the plain search sees only the waypoints of
    // its own round.
    for (Waypoint* w : made) GameObject::Destroy(w->gameObject());
    Run(1);
  }
  // Two empty results also compare equal, so this makes sure that enough rounds compared real
  // routes.
  EXPECT_GT(found, 50) << "most rounds find a route";
}

}  // namespace
}  // namespace pel::test

namespace pel::test {
namespace {

// Puts both waypoints 5 m along z and 2 m apart, and leaves them unlinked so that a link found
// later must come from the pointer.
class WaypointEditTest : public NavigationGraphTest {
 protected:
  void SetUp() override {
    NavigationGraphTest::SetUp();
    GameObject* eye = GameObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    camera_ = eye->AddComponent<Camera>();
    manager_->gameObject()->AddComponent<NavigationManager>()->inEditMode = true;
    a_ = &At("A", {0, 0, 5});
    b_ = &At("B", {2, 0, 5});
    Begin();
  }
  Vec2 Screen(Vec3 world) const { return Vec2(camera_->WorldToScreenPoint(world)); }
  /// Presses on A, holds it there for `seconds`, then moves to `to` and releases there.
  void HoldAndRelease(double seconds, Vec2 to) {
    world().input().MouseDown(0, Screen(a_->position()));
    // At 0.02 s a frame, 0.5 s gives 25 + 1 = 26 frames and 1.1 s gives 55 + 1 = 56. The extra
    // frame makes up for the fraction cut off by the cast.
    Run(static_cast<int>(seconds / 0.02) + 1);
    world().input().MoveMouse(to);
    Run(2);
    world().input().MouseUp(0, to);
    Run(1);
  }
  static bool Lists(const Waypoint& w, const Waypoint& other) {
    // Looks in one direction only, so a two-way link needs a call for each side.
    return std::any_of(w.neighbours.begin(), w.neighbours.end(), [&](const Ref<Waypoint>& n) { return n.Get() == &other; });
  }

  Camera* camera_ = nullptr;
  Waypoint* a_ = nullptr;
  Waypoint* b_ = nullptr;
};

TEST_F(WaypointEditTest, AShortPressReleasedOverAnotherWaypointConnectsTheTwoWithoutMovingEither) {
  std::vector<LogType> pressLevels;
  const int listener = Debug::AddListener([&](const std::string& message, const std::string&, LogType type) {
    // Matches messages that begin with this text. The expected one-element list means the press is
    // logged once, at plain Log level.
    if (message.rfind("pointer down", 0) == 0) pressLevels.push_back(type);
  });
  HoldAndRelease(0.5, Screen(b_->position()));
  // The callback refers to the local pressLevels, so it must be removed before the test returns.
  Debug::RemoveListener(listener);
  EXPECT_EQ(pressLevels, std::vector<LogType>{LogType::Log});
  EXPECT_TRUE(Lists(*a_, *b_));
  EXPECT_TRUE(Lists(*b_, *a_));
  EXPECT_EQ(a_->transform().position(), Vec3(0, 0, 5));
  EXPECT_FALSE(a_->isPressed);
}

TEST_F(WaypointEditTest, AHeldPressMovesTheWaypointAndAReleaseOverNothingConnectsNothing) {
  // Lies at A's own distance along z, so a waypoint that follows the pointer without changing
  // depth ends up at this very point.
  const Vec2 empty = Screen({-2, 1, 5});
  HoldAndRelease(1.1, empty);
  EXPECT_LT(glm::distance(a_->transform().position(), Vec3(-2, 1, 5)), 0.05f) << "it followed the pointer";
  EXPECT_TRUE(a_->neighbours.empty());
  EXPECT_TRUE(b_->neighbours.empty());
}

TEST_F(WaypointEditTest, OutsideEditModeAPressDoesNothing) {
  NavigationManager::Existing()->inEditMode = false;
  // Combines the long hold that would move A with the release over B that would link the two, so
  // neither may happen.
  HoldAndRelease(1.1, Screen(b_->position()));
  EXPECT_TRUE(a_->neighbours.empty());
  EXPECT_EQ(a_->transform().position(), Vec3(0, 0, 5));
}

}  // namespace
}  // namespace pel::test

namespace pel::test {
namespace {

TEST_F(NavigationGraphTest, TheEditorsSwitcherShowsOnePanelPerStateAndTogglesBackToNavigation) {
  auto* ui = GameObject::Create("WaypointsUI")->AddComponent<WaypointsUI>();
  GameObject* edit = GameObject::Create("EditPanel");
  GameObject* settings = GameObject::Create("SettingsPanel");
  ui->m_EditModePanel = Ref<GameObject>(edit);
  ui->m_SettingsPanel = Ref<GameObject>(settings);
  // Set before the first frame to show that starting up hides the panels but leaves this value
  // alone. The first ToggleSettingsPanel below therefore counts as switching settings off and
  // leads to Navigation.
  ui->m_State = WaypointsUI::UIState::Settings;
  Run(1);
  EXPECT_FALSE(settings->activeSelf()) << "it starts showing navigation";
  EXPECT_EQ(ui->m_State, WaypointsUI::UIState::Settings) << "without changing the stored state";
  struct Step {
    void (WaypointsUI::*toggle)();
    WaypointsUI::UIState state;
    bool edit, settings;
  };
  // The steps run on one object, each from the state the last one left. They cover switching
  // directly between the two panels as well as closing one by toggling it again.
  for (const Step& s : {Step{&WaypointsUI::ToggleSettingsPanel, WaypointsUI::UIState::Navigation, false, false},
                        Step{&WaypointsUI::ToggleEditMode, WaypointsUI::UIState::EditMode, true, false},
                        Step{&WaypointsUI::ToggleSettingsPanel, WaypointsUI::UIState::Settings, false, true},
                        Step{&WaypointsUI::ToggleEditMode, WaypointsUI::UIState::EditMode, true, false},
                        Step{&WaypointsUI::ToggleEditMode, WaypointsUI::UIState::Navigation, false, false}}) {
    (ui->*s.toggle)();
    EXPECT_EQ(ui->m_State, s.state);
    EXPECT_EQ(edit->activeSelf(), s.edit);
    EXPECT_EQ(settings->activeSelf(), s.settings);
  }
}

}  // namespace
}  // namespace pel::test

namespace pel::test {
namespace {

TEST_F(WaypointEditTest, ThePlacementButtonHoldsAGhostInFrontOfTheCameraUntilReleased) {
  auto shape = [](const char* name) {
    std::shared_ptr<GameObject> made = GameObject::CreateTemplate(name);
    // Two materials, so that replacing only the first one would be noticed.
    made->AddComponent<MeshRenderer>()->materials = {std::make_shared<Material>(), std::make_shared<Material>()};
    return made;
  };
  auto* button = GameObject::Create("AddNode")->AddComponent<AddNode>();
  button->waypointObject = shape("WaypointShape");
  button->targetObject = shape("TargetShape");
  button->overrideMaterial = std::make_shared<Material>();
  button->m_NodeToAdd = AddNode::NodeToAdd::Target;
  camera_->transform().SetPositionAndRotation({1, 1.5f, 0}, LookRotation({0, -1, 1}));
  // The seed is set twice: the test takes the first draw as the expected yaw, then rewinds so that
  // the button draws the same number. This holds only while the yaw is the first value the button
  // asks for.
  Random::InitState(11);
  const float yaw = Random::Range(0.0f, 360.0f);
  Random::InitState(11);
  button->OnPointerDown({});
  EXPECT_LT(Angle(button->randomRotation * vec3::forward, AngleAxis(yaw, vec3::up) * vec3::forward), 0.01f)
      << "the turn comes from the seeded source";
  Run(1);
  GameObject* ghost = button->ghost.Get();
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(ghost->name().rfind("TargetShape", 0), 0u);
  // The camera looks 45 degrees down, so 1.5 m ahead of it is about (1, 0.44, 1.06).
  EXPECT_LT(glm::distance(ghost->transform().position(), Vec3(1, 1.5f, 0) + 1.5f * camera_->transform().forward()), 1e-4f);
  EXPECT_NEAR(ghost->transform().up().y, 1, 1e-4f) << "upright, whatever the camera's tilt";
  for (const auto& material : ghost->GetComponent<MeshRenderer>()->materials) EXPECT_EQ(material, button->overrideMaterial);
  button->OnPointerUp({});
  Run(1);
  EXPECT_EQ(button->ghost.Get(), nullptr);
  // The two are A and B from SetUp.
  EXPECT_EQ(manager_->m_Waypoints.size(), 2u) << "no waypoint is added";
}

}  // namespace
}  // namespace pel::test
