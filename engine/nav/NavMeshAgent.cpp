/*
 * Moves an object along a route and keeps that route current. SetDestination stores the snapped
 * goal and Replan fills `corners_`; each Update then replans if the mesh or the object's position
 * changed, and Walk uses up corners from the front. `lastPosition_` holds where the agent last
 * left or saw the object, so any larger difference counts as a move from outside.
 */
#include "engine/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace pel {
namespace {

// Farther than rounding: the object was moved by something other than the agent.
constexpr float kMovedElsewhere = 1e-3f;

/// Heading about the vertical in degrees: 0 along +z, 90 along +x.
float Yaw(Vec3 direction) { return std::atan2(direction.x, direction.z) * kRad2Deg; }

}  // namespace

// The route is not touched here; the next Update sees that the mesh differs from `routeMesh_` and
// replans.
void NavMeshAgent::SetNavMesh(std::shared_ptr<NavMesh> mesh) { mesh_ = std::move(mesh); }

std::shared_ptr<NavMesh> NavMeshAgent::navMesh() const { return mesh_ ? mesh_ : NavMesh::Active(); }

bool NavMeshAgent::SetDestination(Vec3 point) {
  // Dropped first, so that every failure below leaves no old route behind.
  ResetPath();
  std::shared_ptr<NavMesh> mesh = navMesh();
  if (!isActiveAndEnabled() || !mesh) return false;
  std::optional<Vec3> snapped = mesh->Snap(point);
  if (!snapped) return false;
  destination_ = *snapped;
  hasDestination_ = true;
  return Replan(mesh);
}

float NavMeshAgent::remainingDistance() const {
  return corners_.empty() ? std::numeric_limits<float>::infinity() : NavMesh::PathLength(corners_);
}

bool NavMeshAgent::Warp(Vec3 point) {
  std::shared_ptr<NavMesh> mesh = navMesh();
  std::optional<Vec3> snapped = mesh ? mesh->Snap(point) : std::nullopt;
  if (!snapped) return false;
  transform().SetPosition(*snapped);
  // Read back from the transform because Update compares with what it returns; rounding in the
  // setter then does not pass for an outside move.
  lastPosition_ = transform().position();
  if (hasDestination_) Replan(mesh);
  return true;
}

void NavMeshAgent::ResetPath() {
  corners_.clear();
  routeMesh_.reset();
  hasDestination_ = false;
  status_ = NavPathStatus::NoRoute;
}

void NavMeshAgent::Update() {
  if (!hasDestination_) return;
  std::shared_ptr<NavMesh> mesh = navMesh();
  if (!mesh) {
    // The destination is kept, and the cleared `routeMesh_` makes Update replan as soon as there
    // is a mesh again.
    corners_.clear();
    routeMesh_.reset();
    status_ = NavPathStatus::NoRoute;
    return;
  }
  if (mesh != routeMesh_ || glm::distance(transform().position(), lastPosition_) > kMovedElsewhere) Replan(mesh);
  if (corners_.empty() || isStopped) return;
  Walk(World::Get().time().deltaTime());
}

std::shared_ptr<Component> NavMeshAgent::Clone() const {
  auto copy = std::make_shared<NavMeshAgent>(*this);
  copy->ResetPath();
  copy->destination_ = vec3::zero;
  return copy;
}

// Records position and mesh even when no route is found, so a failed search is not repeated each
// frame but waits until the object moves or the mesh changes.
bool NavMeshAgent::Replan(const std::shared_ptr<NavMesh>& mesh) {
  lastPosition_ = transform().position();
  status_ = mesh->FindPath(lastPosition_, destination_, corners_);
  routeMesh_ = mesh;
  return status_ != NavPathStatus::NoRoute;
}

void NavMeshAgent::Walk(float seconds) {
  // The way to go this frame, cut so as not to enter the stopping distance: 0.14 m of walking with
  // 0.5 m left and a stopping distance of 0.4 m gives 0.1 m.
  float budget = std::min(speed * seconds, std::max(0.0f, remainingDistance() - stoppingDistance));
  if (corners_.size() < 2 || !(budget > 0)) return;
  Vec3 at = corners_.front();
  Vec3 heading = vec3::zero;
  size_t next = 1;
  // With corners at 0, 1 and 3 along a line and a budget of 1.5, the first leg uses 1 and the
  // second 0.5. The agent stands at 1.5 and the corners become 1.5 and 3.
  while (next < corners_.size() && budget > 0) {
    Vec3 leg = corners_[next] - at;
    float length = glm::length(leg);
    if (length > 1e-6f) heading = leg;
    if (length <= budget) {
      at = corners_[next++];
      budget -= length;
    } else {
      at += leg * (budget / length);
      budget = 0;
    }
  }
  // Corners walked past go; the route's end always stays.
  corners_.erase(corners_.begin() + 1, corners_.begin() + static_cast<std::ptrdiff_t>(std::min(next, corners_.size() - 1)));
  corners_.front() = at;
  transform().SetPosition(at);
  lastPosition_ = transform().position();
  Turn(heading, seconds);
}

void NavMeshAgent::Turn(Vec3 direction, float seconds) {
  if (std::abs(direction.x) + std::abs(direction.z) < 1e-6f) return;
  Quat rotation = transform().rotation();
  Vec3 forward = rotation * vec3::forward;
  if (std::abs(forward.x) + std::abs(forward.z) < 1e-6f) {
    transform().SetRotation(LookRotation(Vec3(direction.x, 0, direction.z)));
    return;
  }
  // Takes the shorter way round: from -170 to 170 degrees the difference of 340 becomes -20.
  float turn = std::remainder(Yaw(direction) - Yaw(forward), 360.0f);
  float step = std::max(0.0f, angularSpeed) * seconds;
  turn = std::clamp(turn, -step, step);
  // Multiplying from the left turns about the world's vertical, so the object keeps its tilt.
  transform().SetRotation(AngleAxis(turn, vec3::up) * rotation);
}

}  // namespace pel
