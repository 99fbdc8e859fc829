#pragma once
// The registry of the floor's waypoints and the route search over them: the user's position and
// the destination are joined to their nearest connections, and the route with the fewest hops
// between them is returned as a polyline. In edit mode every connection is drawn.
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "navigation/SearchGraph.h"

namespace pel {

class IsNavigationTarget;
class Waypoint;

class NavigationGraphManager : public Behaviour<NavigationGraphManager> {
 public:
  struct Edge {
    Node* start = nullptr;
    Node* end = nullptr;
  };
  struct LineSegment {
    Vec3 startPosition{0, 0, 0};
    Vec3 endPosition{0, 0, 0};
  };

  /// The registered manager; null with an error line when there is none.
  static NavigationGraphManager* Instance();
  /// The registered manager or null, silently.
  static NavigationGraphManager* Existing();

  /// Added to the start's height in every search (m).
  float startYOffset = -0.25f;
  std::vector<Ref<Waypoint>> m_Waypoints;
  std::vector<Ref<IsNavigationTarget>> m_NavigationTargets;
  std::shared_ptr<Mesh> m_Mesh;
  Ref<MeshFilter> m_MeshFilter;
  Ref<MeshRenderer> m_MeshRenderer;

  /// The first manager registers itself; a later one logs an error and destroys itself.
  void Awake() override;
  void Start() override;
  /// Shows the connections while the navigation manager is in edit mode.
  void Update() override;
  void OnDestroy() override;

  void AddWaypoint(Waypoint& wp);
  void RemoveWaypoint(Waypoint& wp);
  void DeleteAllWaypoints();
  void AddTarget(IsNavigationTarget& target);
  void RemoveTarget(IsNavigationTarget& target);
  void DeleteAllNavigationTargets();

  /// Start, entry point, waypoints, exit point and end; empty when there is no route.
  std::vector<Vec3> FindPath(Vec3 startPosition, Vec3 endPosition) const;
  /// Splits the connection nearest to `searchNode` at `insertNode` and links the two; false
  /// (nothing changed) when the graph has no connection of non-zero length.
  static bool EdgeToNearestPointInGraph(Node& searchNode, Node& insertNode, SearchGraph& graph);
  /// The route from `startNode` to `endNode` as points; empty when there is none.
  static std::vector<Vec3> AStar(Node& startNode, Node& endNode, const SearchGraph& graph);
  static std::vector<Vec3> RetracePath(const Node& startNode, const Node& endNode);
  /// Every connection as a strip of `LineSegmentWidth` facing the main camera, into `mesh`.
  void DrawConnections(float LineSegmentWidth, Mesh& mesh) const;
};

}  // namespace pel
