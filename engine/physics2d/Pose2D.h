#pragma once
// Where an object lies in the plane of 2D physics, in canvas units and degrees.
#include "engine/math/Math.h"

namespace pel {

class GameObject;

struct Pose2D {
  Vec2 position{0, 0};
  float angle = 0;
};

Pose2D ReadPose(const GameObject& object);
/// Moves and turns the object to `pose`, through its layout rectangle when it has one.
void WritePose(GameObject& object, const Pose2D& pose);

}  // namespace pel
