/*
 * Answers route queries over the registered waypoints and draws their connections for editing.
 * FindPath copies the live waypoints into temporary nodes, joins the start and then the end to the
 * nearest connection, and lets AStar and RetracePath turn the result into points. The nodes belong
 * to one query, so costs, parents and split connections never carry over to the next and the
 * waypoints stay unchanged. The drawing reads the waypoints directly and shares no state with the
 * search.
 */
#include "navigation/NavigationGraphManager.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Debug.h"
#include "engine/render/Camera.h"
#include "navigation/IsNavigationTarget.h"
#include "navigation/NavigationManager.h"
#include "navigation/Waypoint.h"

namespace pel {
namespace {

Ref<NavigationGraphManager>& InstanceSlot() {
  static Ref<NavigationGraphManager> instance;
  return instance;
}

// Entries are compared by object address, so registering the same item twice leaves one entry.
template <class T>
void AddOnce(std::vector<Ref<T>>& list, T& item) {
  for (const Ref<T>& entry : list) {
    if (entry.Get() == &item) return;
  }
  list.emplace_back(&item);
}

// Erasing one match is enough because AddOnce keeps entries unique; an item that is not listed
// changes nothing.
template <class T>
void RemoveFrom(std::vector<Ref<T>>& list, T& item) {
  auto at = std::find_if(list.begin(), list.end(), [&](const Ref<T>& entry) { return entry.Get() == &item; });
  if (at != list.end()) list.erase(at);
}

void RemoveFirst(std::vector<Node*>& list, const Node* node) {
  auto at = std::find(list.begin(), list.end(), node);
  if (at != list.end()) list.erase(at);
}

/// The point of segment a-b nearest to p as the search takes it: the nearer end beyond the
/// segment (equal distances give b), else the projection. NaN for a zero-length segment.
Vec3 Candidate(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 ab = b - a;
  // For a = (0,0,0), b = (10,0,0) and p = (3,0,4), t is 30/100 = 0.3 and the result is (3,0,0).
  // With p.x = 12, t is 1.2 and b is returned. A zero-length segment divides 0 by 0; NaN fails
  // both range tests and passes through to the caller.
  const float t = glm::dot(p - a, ab) / glm::dot(ab, ab);
  if (t < 0 || t > 1) {
    const Vec3 pa = a - p;
    const Vec3 pb = b - p;
    return glm::dot(pa, pa) < glm::dot(pb, pb) ? a : b;
  }
  return a + (glm::dot(p - a, ab) / glm::dot(ab, ab)) * ab;
}

}  // namespace

NavigationGraphManager* NavigationGraphManager::Instance() {
  NavigationGraphManager* manager = InstanceSlot().Get();
  if (!manager) Debug::LogError("No NavigationGraphManager instance found. Ensure one exists in the scene.");
  return manager;
}

NavigationGraphManager* NavigationGraphManager::Existing() { return InstanceSlot().Get(); }

void NavigationGraphManager::Awake() {
  if (InstanceSlot().Get() && InstanceSlot().Get() != this) {
    Debug::LogError("There must be only one NavigationGraphManager in a scene.");
    GameObject::Destroy(this);
    return;
  }
  InstanceSlot() = Ref<NavigationGraphManager>(this);
}

void NavigationGraphManager::OnDestroy() {
  // Just the registered manager clears the slot, so destroying a rejected duplicate leaves the
  // first one registered.
  if (InstanceSlot().Get() == this) InstanceSlot().Reset();
}

void NavigationGraphManager::Start() {
  if (!m_Mesh) m_Mesh = std::make_shared<Mesh>();
  MeshFilter* filter = GetComponent<MeshFilter>();
  m_MeshFilter = Ref<MeshFilter>(filter ? filter : gameObject()->AddComponent<MeshFilter>());
  MeshRenderer* renderer = GetComponent<MeshRenderer>();
  m_MeshRenderer = Ref<MeshRenderer>(renderer ? renderer : gameObject()->AddComponent<MeshRenderer>());
  // The filter shares m_Mesh, so DrawConnections can rewrite it in place without assigning it
  // again.
  m_MeshFilter->mesh = m_Mesh;
}

void NavigationGraphManager::Update() {
  MeshRenderer* renderer = m_MeshRenderer.Get();
  if (!renderer) return;
  NavigationManager* navigation = NavigationManager::Existing();
  const bool editing = navigation && navigation->inEditMode;
  renderer->SetEnabled(editing);
  // The strips are rebuilt on each edit-mode frame because they depend on the camera's direction
  // as well as on the waypoints.
  if (editing && m_Mesh) DrawConnections(0.075f, *m_Mesh);
}

void NavigationGraphManager::AddWaypoint(Waypoint& wp) { AddOnce(m_Waypoints, wp); }
void NavigationGraphManager::RemoveWaypoint(Waypoint& wp) { RemoveFrom(m_Waypoints, wp); }

void NavigationGraphManager::DeleteAllWaypoints() {
  std::vector<Ref<Waypoint>> doomed;
  // The list is emptied before anything is destroyed, so a waypoint that unregisters itself during
  // destruction cannot disturb this loop.
  doomed.swap(m_Waypoints);
  for (const Ref<Waypoint>& wp : doomed) {
    if (Waypoint* waypoint = wp.Get()) GameObject::Destroy(waypoint->gameObject());
  }
}

void NavigationGraphManager::AddTarget(IsNavigationTarget& target) { AddOnce(m_NavigationTargets, target); }
void NavigationGraphManager::RemoveTarget(IsNavigationTarget& target) { RemoveFrom(m_NavigationTargets, target); }

void NavigationGraphManager::DeleteAllNavigationTargets() {
  std::vector<Ref<IsNavigationTarget>> doomed;
  doomed.swap(m_NavigationTargets);
  for (const Ref<IsNavigationTarget>& entry : doomed) {
    if (IsNavigationTarget* target = entry.Get()) GameObject::Destroy(target->gameObject());
  }
}

std::vector<Vec3> NavigationGraphManager::FindPath(Vec3 startPosition, Vec3 endPosition) const {
  std::vector<Vec3> path;
  std::vector<Waypoint*> waypoints;
  for (const Ref<Waypoint>& wp : m_Waypoints) {
    if (Waypoint* waypoint = wp.Get()) waypoints.push_back(waypoint);
  }
  if (waypoints.empty()) return path;
  // A deque keeps its elements at fixed addresses while it grows at the end; nodeOf and the
  // neighbour lists hold pointers to them, which a growing vector would invalidate.
  std::deque<Node> nodes;
  std::unordered_map<const Waypoint*, Node*> nodeOf;
  for (Waypoint* waypoint : waypoints) {
    Node& node = nodes.emplace_back(waypoint->position());
    node.nodeName = waypoint->gameObject()->name();
    nodeOf[waypoint] = &node;
  }
  SearchGraph graph;
  // This needs a second pass, since a waypoint may name a neighbour that comes later in the list.
  // Neighbours that are gone or not registered have no node and are left out.
  for (Waypoint* waypoint : waypoints) {
    std::vector<Node*> list;
    for (const Ref<Waypoint>& neighbour : waypoint->neighbours) {
      auto known = nodeOf.find(neighbour.Get());
      if (known != nodeOf.end()) list.push_back(known->second);
    }
    graph.AddOwned(nodeOf[waypoint], std::move(list));
  }
  Node start(startPosition + Vec3(0, startYOffset, 0));
  start.nodeName = "GRAPH - START NODE";
  Node in;
  in.nodeName = "GRAPH - IN NODE";
  Node end(endPosition);
  end.nodeName = "GRAPH - END NODE";
  Node out;
  out.nodeName = "GRAPH - OUT NODE";
  // The end is joined to a graph that already holds the start's links. If both are nearest to one
  // connection from x = 0 to x = 10, at x = 2 and x = 7, the second join splits the piece from 2
  // to 10, and the route runs start, 2, 7, end without visiting either waypoint.
  if (EdgeToNearestPointInGraph(start, in, graph) && EdgeToNearestPointInGraph(end, out, graph)) {
    path = AStar(start, end, graph);
  }
  if (path.size() <= 1) Debug::LogWarning("NAVIGATION GRAPH MANAGER: Path could not be found");
  return path;
}

bool NavigationGraphManager::EdgeToNearestPointInGraph(Node& searchNode, Node& insertNode, SearchGraph& graph) {
  float bestDistance = std::numeric_limits<float>::infinity();
  Vec3 bestPoint(0);
  Edge best;
  const Vec3 p = searchNode.position;
  for (Node* key : graph.keys()) {
    for (Node* other : *graph.Find(key)) {
      const Vec3 candidate = Candidate(p, key->position, other->position);
      const float d = glm::dot(candidate - p, candidate - p);
      // The strict comparison keeps the first of equally near connections and rejects the NaN
      // distance of a zero-length one. If nothing passes, best.start stays null.
      if (d < bestDistance) {
        bestDistance = d;
        bestPoint = candidate;
        best = Edge{key, other};
      }
    }
  }
  if (!best.start) return false;
  insertNode.position = bestPoint;
  insertNode.neighbours.push_back(best.start);
  insertNode.neighbours.push_back(best.end);
  // Both ends must have a list in the graph, as the results of Find are used unchecked. FindPath
  // ensures this by adding a list for each waypoint, even an empty one.
  std::vector<Node*>& fromStart = *graph.Find(best.start);
  std::vector<Node*>& fromEnd = *graph.Find(best.end);
  fromStart.push_back(&insertNode);
  fromEnd.push_back(&insertNode);
  // Dropping the direct link forces a route along this connection through the inserted point. If
  // the connection was listed from one side alone, the other removal finds nothing.
  RemoveFirst(fromStart, best.end);
  RemoveFirst(fromEnd, best.start);
  insertNode.neighbours.push_back(&searchNode);
  searchNode.neighbours.push_back(&insertNode);
  graph.AddShared(&insertNode, insertNode.neighbours);
  graph.AddShared(&searchNode, searchNode.neighbours);
  return true;
}

// A* with a linear scan of the open list. Nodes must arrive with fresh costs and parents, which
// FindPath ensures by making new ones. A node moves to closed when taken and is not opened again;
// reaching the end node finishes the search, and an exhausted open list means there is no route.
std::vector<Vec3> NavigationGraphManager::AStar(Node& startNode, Node& endNode, const SearchGraph& graph) {
  std::vector<Node*> open{&startNode};
  std::unordered_set<const Node*> inOpen{&startNode};
  std::unordered_set<const Node*> closed;
  while (!open.empty()) {
    size_t at = 0;
    for (size_t i = 1; i < open.size(); ++i) {
      const Node& n = *open[i];
      const Node& current = *open[at];
      // Equal total cost goes to the node with the lower HCost; if that ties too, the one opened
      // earlier stays chosen.
      if (n.FCost() < current.FCost() || (n.FCost() == current.FCost() && n.HCost < current.HCost)) at = i;
    }
    Node* current = open[at];
    open.erase(open.begin() + static_cast<std::ptrdiff_t>(at));
    inOpen.erase(current);
    closed.insert(current);
    if (current == &endNode) return RetracePath(startNode, endNode);
    const std::vector<Node*>* list = graph.Find(current);
    if (!list) continue;
    for (Node* n : *list) {
      if (closed.count(n)) continue;
      // The step adds the entered node's own Cost, not the distance between the two positions, so
      // the length of a connection plays no part here.
      const float cost = current->GCost + n->Cost;
      const bool opened = inOpen.count(n) > 0;
      // A node already open is updated in place when a cheaper way to it turns up, so it is never
      // queued twice.
      if (cost < n->GCost || !opened) {
        n->GCost = cost;
        n->Parent = current;
        if (!opened) {
          open.push_back(n);
          inOpen.insert(n);
        }
      }
    }
  }
  return {};
}

std::vector<Vec3> NavigationGraphManager::RetracePath(const Node& startNode, const Node& endNode) {
  std::vector<Vec3> points;
  // Follows Parent links back from the end and stops before the start, which is added separately;
  // the reversal then puts the start first.
  for (const Node* n = &endNode; n && n != &startNode; n = n->Parent) points.push_back(n->position);
  points.push_back(startNode.position);
  std::reverse(points.begin(), points.end());
  return points;
}

void NavigationGraphManager::DrawConnections(float LineSegmentWidth, Mesh& mesh) const {
  std::vector<LineSegment> segments;
  for (const Ref<Waypoint>& wp : m_Waypoints) {
    const Waypoint* waypoint = wp.Get();
    if (!waypoint) continue;
    for (const Ref<Waypoint>& neighbour : waypoint->neighbours) {
      if (const Waypoint* other = neighbour.Get()) segments.push_back({waypoint->position(), other->position()});
    }
  }
  mesh.vertices.clear();
  mesh.normals.clear();
  mesh.uv.clear();
  mesh.indices.clear();
  const Camera* camera = Camera::main();
  // Using the view direction as up makes each strip's width run across both the connection and the
  // view, so its flat side faces the camera. Without a camera the strips face upwards.
  const Vec3 up = camera ? camera->transform().forward() : vec3::up;
  const Transform& t = transform();
  for (const LineSegment& segment : segments) {
    // Mesh vertices are relative to this object, so the waypoints' world positions are converted
    // first.
    const Vec3 s = t.InverseTransformPoint(segment.startPosition);
    const Vec3 e = t.InverseTransformPoint(segment.endPosition);
    const Quat r = LookRotation(e - s, up);
    const Vec3 l = r * Vec3(-0.5f * LineSegmentWidth, 0, 0);
    const Vec3 q = r * Vec3(0.5f * LineSegmentWidth, 0, 0);
    // Taken before the four corners are added, as the base of this strip's indices: the second
    // strip starts at 4 and uses triangles 4, 5, 6 and 4, 6, 7.
    const auto v = static_cast<uint32_t>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), {s + l, s + q, e + q, e + l});
    mesh.uv.insert(mesh.uv.end(), {{0, 1}, {0, 0}, {1, 0}, {1, 1}});
    mesh.indices.insert(mesh.indices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
  }
  mesh.RecalculateBounds();
  mesh.MarkChanged();
}

}  // namespace pel
