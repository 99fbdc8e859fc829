/*
 * Accepts or refuses a camera position by two limits, its distance from the walkable floor and its
 * distance from the last accepted position. Refusal returns the reason as text, and Take treats an
 * empty text as acceptance. A refused pose leaves the stored position and time as they were, so
 * the permitted distance keeps growing with time until a pose fits again.
 */
#include "positioning/engine/FixPlausibility.h"

#include <cstdio>

#include "engine/nav/NavMesh.h"
#include "positioning/engine/ARDebugBAR.h"

namespace pel {
namespace {

/// Why the pose cannot be the phone's; empty when it can.
std::string Refusal(Vec3 position, const std::optional<Vec3>& last, double elapsed) {
  char text[160];
  if (std::shared_ptr<NavMesh> mesh = NavMesh::Active()) {
    // The camera rides about eye height above the surface.
    const std::optional<Vec3> floor = mesh->SamplePosition(position, FixPlausibility::kOffFloorMetres + 2);
    // Only x and z are compared, so the camera's height adds nothing to the distance; -1 merely
    // fills in when no floor was sampled, a case the next test refuses by itself.
    const float off = floor ? glm::length(Vec2(floor->x - position.x, floor->z - position.z)) : -1;
    if (!floor || off > FixPlausibility::kOffFloorMetres) {
      std::snprintf(text, sizeof text, "more than %.0f m from the floor's walkable surface", FixPlausibility::kOffFloorMetres);
      return text;
    }
  }
  if (!last) return {};
  // The limit grows with the time since the last accepted pose: after 2 s it is 3 * 2 + 1 = 7 m,
  // and with no time passed it is still 1 m.
  const double reach = FixPlausibility::kFastestMetresPerSecond * elapsed + FixPlausibility::kJumpSlackMetres;
  const double jump = glm::length(position - *last);
  if (jump <= reach) return {};
  std::snprintf(text, sizeof text, "%.1f m from the last pose taken %.1f s before", jump, elapsed);
  return text;
}

}  // namespace

bool FixPlausibility::Take(Vec3 position, double seconds) {
  const std::string why = Refusal(position, last_, seconds - lastSeconds_);
  if (!why.empty()) {
    // Only the first refusal of a run is logged; an accepted pose clears the flag, so the next run
    // is logged again.
    if (!refusing_) {
      char at[96];
      std::snprintf(at, sizeof at, "(%.1f, %.1f, %.1f)", position.x, position.y, position.z);
      ARDebugBAR::LogError(std::string("positioning: the pose at ") + at + " is " + why + "; not taken as a fix");
    }
    refusing_ = true;
    return false;
  }
  last_ = position;
  lastSeconds_ = seconds;
  refusing_ = false;
  return true;
}

}  // namespace pel
