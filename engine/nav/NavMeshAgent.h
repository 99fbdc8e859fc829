#pragma once
// A component that walks its object over a navigation mesh: given a destination it finds the
// route, moves the object's transform along it each Update at `speed` using the frame time, and
// turns the object's heading about the vertical towards the walking direction at `angularSpeed`.
// It uses the mesh set with SetNavMesh, else the world's active mesh (NavMesh::Active). When
// something else moves the object, the route is found again from where it now stands. The route
// stays after arrival until ResetPath or a new destination. A disabled agent does not move.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/nav/NavMesh.h"

namespace pel {

class NavMeshAgent : public Behaviour<NavMeshAgent> {
 public:
  /// Walking speed (m/s).
  float speed = 1.4f;
  /// Fastest turn of the heading (degrees/s).
  float angularSpeed = 120;
  /// The agent stops once the rest of the route is this short (m).
  float stoppingDistance = 0;
  /// While set the agent keeps its route but does not walk.
  bool isStopped = false;

  /// Uses `mesh` instead of the world's active mesh (null: back to the active one); shared.
  void SetNavMesh(std::shared_ptr<NavMesh> mesh);
  /// The mesh in use now (null when there is none).
  std::shared_ptr<NavMesh> navMesh() const;

  /// Finds a route from the object's position to `point` (snapped onto the mesh) and walks it.
  /// False, with no route, when the agent is not active and enabled, there is no mesh, or start
  /// or point is off the mesh; a partial route (end unreachable) counts as found. When only the
  /// start is off the mesh the destination is kept and the route found once the object is moved
  /// onto the mesh.
  bool SetDestination(Vec3 point);
  /// The snapped destination of the current or last route (the origin before the first).
  Vec3 destination() const { return destination_; }
  /// A route is held (also after arriving, until ResetPath).
  bool hasPath() const { return !corners_.empty(); }
  /// Whether the route reaches the destination (Partial: it ends at the nearest reachable point).
  NavPathStatus pathStatus() const { return status_; }
  /// The rest of the route: the agent's place on the mesh, the corners still ahead, the end.
  /// Valid until the agent's next Update or call; empty without a route.
  const std::vector<Vec3>& corners() const { return corners_; }
  /// Length of the rest of the route (m); infinity without a route.
  float remainingDistance() const;
  /// Puts the object at `point` snapped onto the mesh and finds the route again from there;
  /// false (not moved) when the point is off the mesh or there is no mesh.
  bool Warp(Vec3 point);
  /// Drops the route and the destination; the agent stands still.
  void ResetPath();

  void Update() override;
  /// A copy with the settings and the chosen mesh, without a route.
  std::shared_ptr<Component> Clone() const override;

 private:
  bool Replan(const std::shared_ptr<NavMesh>& mesh);
  void Walk(float seconds);
  void Turn(Vec3 direction, float seconds);

  std::shared_ptr<NavMesh> mesh_;
  std::shared_ptr<NavMesh> routeMesh_;
  std::vector<Vec3> corners_;
  Vec3 destination_{0, 0, 0};
  Vec3 lastPosition_{0, 0, 0};
  bool hasDestination_ = false;
  NavPathStatus status_ = NavPathStatus::NoRoute;
};

}  // namespace pel
