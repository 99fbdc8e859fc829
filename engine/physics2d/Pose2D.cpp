/*
 * Translates between an object's transform and the flat pose the 2D solver uses. Objects with a
 * RectTransform go through screen pixels and the root canvas's scale; others use world x and y
 * directly.
 */
#include "engine/physics2d/Pose2D.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace pel {
namespace {

/// Screen pixels per canvas unit: the root canvas's scale, 1 outside a canvas.
float CanvasScale(const Transform& t) {
  float scale = 1;
  // The walk goes on to the top, so the outermost root canvas decides.
  for (const Transform* at = &t; at; at = at->parent()) {
    if (const Canvas* canvas = at->gameObject()->GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) {
      scale = canvas->ScreenScale();
    }
  }
  return scale > 0 ? scale : 1;
}

float Wrapped(float degrees) {
  // 270 becomes -90 and -180 becomes 180: the result lies above -180 and up to 180.
  float a = std::fmod(degrees, 360.0f);
  return a > 180 ? a - 360 : (a <= -180 ? a + 360 : a);
}

}  // namespace

Pose2D ReadPose(const GameObject& object) {
  const Transform& t = object.transform();
  if (const RectTransform* rect = object.GetComponent<RectTransform>()) {
    return {rect->pivotScreenPoint() / CanvasScale(t), Wrapped(rect->screenAngle())};
  }
  Vec3 p = t.position();
  return {{p.x, p.y}, Wrapped(t.eulerAngles().z)};
}

void WritePose(GameObject& object, const Pose2D& pose) {
  Transform& t = object.transform();
  Pose2D now = ReadPose(object);
  Vec3 euler = t.localEulerAngles();
  // Only the wrapped difference is added: from 170 to -170 is a turn of 20 degrees, not -340.
  t.SetLocalEulerAngles({euler.x, euler.y, euler.z + Wrapped(pose.angle - now.angle)});
  if (RectTransform* rect = object.GetComponent<RectTransform>()) {
    rect->anchoredPosition += rect->ScreenToAnchoredDelta((pose.position - now.position) * CanvasScale(t));
    return;
  }
  Vec3 p = t.position();
  t.SetPosition({pose.position.x, pose.position.y, p.z});
}

}  // namespace pel
