/*
 * Walks and turns a body on the navigation mesh and derives the camera's pose from it. Attach has
 * to come first, because walking, turning and the pose of the eyes work through the agent it
 * stores. The body's transform holds position and heading, pitch_ alone holds the tilt, and Eyes
 * joins the two for FollowWithCamera and AimAt. The turning methods advance by one frame's
 * `seconds` per call and are repeated until they return true.
 */
#include "apps/desktop/SimulatedUser.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"

namespace pel::desktop {
namespace {

/// Heading about the vertical (degrees) of a flat direction.
float Yaw(Vec3 direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }

// The shorter signed turn, from -180 up to but not including 180. From 350 to 10: -340 + 540 =
// 200, less 180 gives 20; from 10 to 350 it gives -20. The difference must not fall below -540, or
// fmod turns negative and the result leaves that range.
float AngleBetween(float from, float to) {
  float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
  return d;
}

}  // namespace

NavMeshAgent* SimulatedUser::FindBody() {
  GameObject* body = GameObject::Find(kBodyName);
  return body ? body->GetComponent<NavMeshAgent>() : nullptr;
}

bool SimulatedUser::Attach(Vec3 start, std::string& error) {
  Camera* camera = Camera::main();
  if (!camera) {
    error = "the desktop scene has no camera";
    return false;
  }
  // Not under the module's player: nothing the module does to its player reaches the body.
  NavMeshAgent* agent = FindBody();
  // A body left from an earlier Attach is used again, so the scene never gets a second one from
  // here.
  if (!agent) agent = GameObject::Create(kBodyName)->AddComponent<NavMeshAgent>();
  agent->speed = kWalkingSpeed;
  agent->angularSpeed = kTurnSpeed;
  if (!agent->Warp(start)) {
    error = "the start point (" + std::to_string(start.x) + ", " + std::to_string(start.z) +
            ") is not on the floor's walkable surface";
    return false;
  }
  agent_ = Ref<NavMeshAgent>(agent);
  camera_ = Ref<GameObject>(camera->gameObject());
  FollowWithCamera();
  return true;
}

bool SimulatedUser::WalkTo(Vec3 point, float stopWithin, std::string& error) {
  NavMeshAgent* agent = agent_.Get();
  if (agent) agent->stoppingDistance = stopWithin;
  if (!agent || !agent->SetDestination(point)) {
    error = "no route to that point";
    return false;
  }
  // A destination can be accepted with a route that does not fully reach it. Dropping the route
  // keeps the user from setting off on it.
  if (agent->pathStatus() != NavPathStatus::Ok) {
    agent->ResetPath();
    error = "that point cannot be reached on the floor";
    return false;
  }
  return true;
}

bool SimulatedUser::walking() const {
  const NavMeshAgent* agent = agent_.Get();
  // The extra centimetre lets an agent that comes to rest just short of its stopping distance
  // count as arrived.
  return agent && agent->hasPath() && agent->remainingDistance() > agent->stoppingDistance + 0.01f;
}

bool SimulatedUser::TurnTowards(Vec3 point, float seconds) {
  NavMeshAgent* agent = agent_.Get();
  if (!agent) return false;
  // A walk ends within its stopping distance with its route still held, and the agent would
  // go on turning the body along that route against this turn.
  agent->ResetPath();
  Transform& t = agent->transform();
  Vec3 to = point - t.position();
  to.y = 0;
  // A point straight above or below gives no heading to turn to, so it counts as faced.
  if (glm::length(to) < 1e-3f) return true;
  const float heading = Yaw(t.rotation() * vec3::forward);
  const float turn = AngleBetween(heading, Yaw(to));
  const float step = kTurnSpeed * seconds;
  // At 0.05 s a frame the step is 9 degrees: a turn of -30 applies -9 and leaves 21, so the call
  // returns false. A turn smaller than the step is applied whole, without overshooting.
  const float applied = std::fabs(turn) <= step ? turn : std::copysign(step, turn);
  t.SetRotation(Euler(0, heading + applied, 0));
  return std::fabs(turn - applied) < 2;
}

// Heading and tilt move independently, each by at most one step. The pitch limit is not applied
// here, so callers pass a pitch already within it, as CentreOnScreen does.
bool SimulatedUser::TurnTo(float heading, float pitch, float degreesPerSecond, float seconds) {
  NavMeshAgent* agent = agent_.Get();
  if (!agent) return false;
  Transform& t = agent->transform();
  const float step = degreesPerSecond * seconds;
  auto towards = [step](float from, float by) { return from + (std::fabs(by) <= step ? by : std::copysign(step, by)); };
  const float now = Yaw(t.rotation() * vec3::forward);
  const float turned = towards(now, AngleBetween(now, heading));
  t.SetRotation(Euler(0, turned, 0));
  pitch_ = towards(pitch_, pitch - pitch_);
  return std::fabs(AngleBetween(turned, heading)) < 0.1f && std::fabs(pitch_ - pitch) < 0.1f;
}

bool SimulatedUser::AimAt(Vec3 point, float seconds) {
  const bool facing = TurnTowards(point, seconds);
  Vec3 eyes;
  Quat rotation;
  Eyes(eyes, rotation);
  const Vec3 to = point - eyes;
  // Down is positive, hence the minus: a floor point 1.5 m ahead of eyes 1.5 m high gives 45
  // degrees.
  const float wanted = glm::degrees(std::atan2(-to.y, glm::length(Vec2(to.x, to.z))));
  // Aiming at the clamped goal lets the call finish at the limit when the point lies steeper than
  // the phone can tilt.
  const float goal = std::clamp(wanted, -kPitchLimit, kPitchLimit);
  const float step = kTurnSpeed * seconds;
  SetPitch(std::fabs(goal - pitch_) <= step ? goal : pitch_ + std::copysign(step, goal - pitch_));
  return facing && std::fabs(goal - pitch_) < 2;
}

bool SimulatedUser::CentreOnScreen(Vec3 point, const Transform& shown, float seconds) {
  NavMeshAgent* agent = agent_.Get();
  if (!agent) return false;
  // The error is measured in the screen's own frame and then added to the body's heading and tilt,
  // so it works even where the two poses differ. Local (1, 0, 1) is 45 degrees to the right: at
  // heading 30 the body turns towards 75. Success comes only from a fresh measurement, never from
  // the turn just made.
  const Vec3 local = glm::inverse(shown.rotation()) * (point - shown.position());
  const float right = glm::degrees(std::atan2(local.x, local.z));
  const float down = glm::degrees(std::atan2(-local.y, glm::length(Vec2(local.x, local.z))));
  if (std::fabs(right) < 2 && std::fabs(down) < 2) return true;
  const float heading = Yaw(agent->transform().rotation() * vec3::forward);
  TurnTo(heading + right, std::clamp(pitch_ + down, -kPitchLimit, kPitchLimit), kTurnSpeed, seconds);
  return false;
}

void SimulatedUser::SetPitch(float degrees) { pitch_ = std::clamp(degrees, -kPitchLimit, kPitchLimit); }

Vec3 SimulatedUser::position() const {
  const NavMeshAgent* agent = agent_.Get();
  return agent ? agent->transform().position() : Vec3(0);
}

void SimulatedUser::FollowWithCamera() {
  GameObject* camera = camera_.Get();
  if (!camera || !cameraFollows || !attached()) return;
  Vec3 position;
  Quat rotation;
  Eyes(position, rotation);
  camera->transform().SetPositionAndRotation(position, rotation);
}

void SimulatedUser::Place(Vec3 eyes, Quat rotation) {
  NavMeshAgent* agent = agent_.Get();
  if (!agent) return;
  // Warp takes a point at the feet, so eye height comes off first. Only the heading of `rotation`
  // is used; pitch_ stays as it was.
  agent->Warp(eyes - Vec3(0, kEyeHeight, 0));
  const Vec3 forward = rotation * vec3::forward;
  agent->transform().SetRotation(Euler(0, Yaw(Vec3(forward.x, 0, forward.z)), 0));
}

void SimulatedUser::Eyes(Vec3& position, Quat& rotation) const {
  const NavMeshAgent* agent = agent_.Get();
  if (!agent) return;
  const Transform& body = agent->transform();
  position = body.position() + Vec3(0, kEyeHeight, 0);
  // The tilt is applied in the body's frame, about its own right axis; the other order would roll
  // the view. Without an agent both outputs stay untouched, which is why FollowWithCamera checks
  // attached() first.
  rotation = body.rotation() * Euler(pitch_, 0, 0);
}

}  // namespace pel::desktop
