/*
 * Turns held keys and mouse movement into one frame's motion of the simulated body, then sets the
 * main camera from it. The heading is read back from the body on each call; only the tilt is kept
 * here.
 */
#include "apps/desktop/WindowControls.h"

#include <algorithm>

#include "apps/desktop/SimulatedUser.h"
#include "engine/core/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Camera.h"

namespace pel::desktop {
namespace {

// One or zero, so that opposite keys cancel when subtracted.
float Held(const Input& input, Key a, Key b = Key::None) {
  return input.GetKey(a) || (b != Key::None && input.GetKey(b)) ? 1.0f : 0.0f;
}

}  // namespace

void WindowControls::Apply(const Input& input, Vec2 look, float seconds) {
  NavMeshAgent* agent = SimulatedUser::FindBody();
  Camera* camera = Camera::main();
  if (!agent || !camera) return;
  Transform& body = agent->transform();
  const float turn = (Held(input, Key::RightArrow) - Held(input, Key::LeftArrow)) * SimulatedUser::kTurnSpeed * seconds;
  const float heading = ToEuler(body.rotation()).y + turn + look.x * kDegreesPerPixel;
  body.SetRotation(Euler(0, heading, 0));
  pitch_ = std::clamp(pitch_ + look.y * kDegreesPerPixel, -kLookLimit, kLookLimit);

  const float ahead = Held(input, Key::W, Key::UpArrow) - Held(input, Key::S, Key::DownArrow);
  const float aside = Held(input, Key::D) - Held(input, Key::A);
  Vec3 step = body.rotation() * Vec3(aside, 0, ahead);
  // Normalising a zero vector would give NaN. With W and D together the length is 1.41, and
  // normalising keeps the diagonal at walking speed: 0.06 m in 0.05 s.
  if (glm::length(step) > 0) {
    step = glm::normalize(step) * SimulatedUser::kWalkingSpeed * seconds;
    agent->Warp(body.position() + step);  // off the walkable surface: the user stays put
  }
  camera->transform().SetPositionAndRotation(body.position() + Vec3(0, SimulatedUser::kEyeHeight, 0),
                                             body.rotation() * Euler(pitch_, 0, 0));
}

}  // namespace pel::desktop
