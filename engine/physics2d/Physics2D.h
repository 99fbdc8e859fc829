#pragma once
// 2D physics for flat scenes (UI playing fields). Bodies live in canvas units: a UI object's
// position is its pivot in the layout units of its root canvas, from the screen's bottom left;
// any other object's is its transform's x and y. The solver works in metres, at
// `kUnitsPerMetre` canvas units each, because it clamps movement per step (1000 units/s would
// otherwise be 1000 m/s). It steps at a fixed `kFixedStep`; contact and sensor events are
// delivered after each step, so body changes and destroys asked for in them apply after it.
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace pel {

class Collider2D;
class Rigidbody2D;
class World;

class Physics2D {
 public:
  static constexpr float kUnitsPerMetre = 100;
  static constexpr float kFixedStep = 0.02f;

  /// The 2D physics of the current world, made on first use and kept on a persistent object
  /// ("Physics2D") that the world's end takes with it.
  static Physics2D& Get();
  /// The same, shared; bodies hold it weakly, so they outlive the world harmlessly.
  static std::shared_ptr<Physics2D> Shared();
  explicit Physics2D(World& world);
  ~Physics2D();

  /// Metres per second squared; down by default, scaled per body by its gravityScale.
  void SetGravity(Vec2 metresPerSecond2);

  /// Runs as many fixed steps as the frame time calls for (at most 5 in one frame).
  void Advance(float deltaTime);
  /// One fixed step: bodies read from their objects, the solver, poses written back, events.
  void Step();

  /// The solver's side, seen only inside the adapter.
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace pel
