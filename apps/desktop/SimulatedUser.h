#pragma once
// The traveller holding the phone: the traveller's own body walks the floor's navigation mesh
// and the content camera rides along at eye height, looking where the user faces (tilted down
// by the phone's pitch). The body is an object of its own, out of reach of the module, whose
// player object follows the camera as it follows a phone.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"

namespace pel::desktop {

class SimulatedUser {
 public:
  static constexpr float kWalkingSpeed = 1.2f;
  static constexpr float kTurnSpeed = 180;
  static constexpr float kEyeHeight = 1.5f;
  /// The body's object: a scene root of its own.
  static constexpr const char* kBodyName = "SimulatedTraveller";
  /// The phone is tilted at most this far up or down (degrees).
  static constexpr float kPitchLimit = 80;

  /// The walking agent of the body, or null before Attach.
  static NavMeshAgent* FindBody();

  /// Makes the body and takes the desktop scene's camera, and puts the user at `start` on the
  /// mesh; false with `error` set when the camera or the mesh is missing or the point is off it.
  bool Attach(Vec3 start, std::string& error);
  bool attached() const { return agent_.Get() != nullptr; }

  /// Sets off towards `point`, stopping once the rest of the way is `stopWithin` (m); false with
  /// `error` set when it cannot be reached.
  bool WalkTo(Vec3 point, float stopWithin, std::string& error);
  /// Still on the way.
  bool walking() const;
  /// Stops, and turns towards `point` at the turning speed; true once facing it (within 2
  /// degrees).
  bool TurnTowards(Vec3 point, float seconds);
  /// Turns towards `heading` (degrees from north, +z, towards east, +x) and tilts the phone to
  /// `pitch` (degrees, down positive) at `degreesPerSecond` for `seconds`; true once there.
  bool TurnTo(float heading, float pitch, float degreesPerSecond, float seconds);
  /// As TurnTowards, also tilting the phone up or down towards `point` (within the limit).
  bool AimAt(Vec3 point, float seconds);
  /// Turns and tilts so that `point` shows in the middle of `shown` (the phone's screen, where
  /// the positioning puts the content): true once within 2 degrees of it.
  bool CentreOnScreen(Vec3 point, const Transform& shown, float seconds);
  /// The phone held tilted down by `degrees` (negative: up), within the limit; 0 holds it level.
  /// It stays so, walking too, until something tilts it again.
  void SetPitch(float degrees);
  float pitch() const { return pitch_; }
  Vec3 position() const;

  /// Puts the camera at the user's eyes; run after each frame. Nothing while the phone's
  /// positioning moves the camera.
  void FollowWithCamera();
  /// Puts the user's eyes at `eyes`, facing the heading of `rotation` (a recorded walk).
  void Place(Vec3 eyes, Quat rotation);
  /// Where the user's eyes are and which way they look, the phone tilted as held (its true pose).
  void Eyes(Vec3& position, Quat& rotation) const;

  bool cameraFollows = true;

 private:
  Ref<NavMeshAgent> agent_;
  Ref<GameObject> camera_;
  /// How far the phone is tilted down from level, in degrees.
  float pitch_ = 0;
};

}  // namespace pel::desktop
