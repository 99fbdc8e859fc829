/*
 * Poses a turn sign each frame from the user's position and two route points, and lets a second
 * sign copy the result. GuidSignal::Update moves the sign before it places the floor arrow,
 * because that arrow aims at the sign's new position. The screen arrow uses the route points
 * directly and does not depend on that order. GuidSignalCopy takes whatever pose and text the
 * source sign holds when its own Update runs.
 */
#include "navigation/GuidSignal.h"

#include <cmath>

namespace pel {

void GuidSignal::Update() {
  GameObject* user = player.Get();
  if (!user) return;
  const Vec3 at = user->transform().position();
  transform().SetPosition(currentPoint + Vec3(0, 1, 0));
  // Looking at the user from the sign's own height keeps it upright; it turns about the vertical
  // axis alone.
  transform().LookAt(Vec3(at.x, transform().position().y, at.z));
  PlaceArrow(at);
  PointScreenArrow(at);
  if (Text* text = distanceText.Get()) text->text = std::to_string(static_cast<int>(std::lround(distance)));
}

void GuidSignal::PlaceArrow(Vec3 user) {
  GameObject* arrow = directArrow.Get();
  if (!arrow) return;
  const Vec3 own = transform().position();
  const Vec2 away(own.x - user.x, own.z - user.z);
  const float length = glm::length(away);
  // A user at (0, 1.6, 0) and a sign at x 3, z 4 give length 5 and put the arrow at (0.6, 0.6,
  // 0.8). Within 1 m it goes straight below the user, which also avoids dividing by zero.
  if (length > 1) {
    const Vec2 unit = away / length;
    arrow->transform().SetPosition(user + Vec3(unit.x, -1, unit.y));
  } else {
    arrow->transform().SetPosition(user - Vec3(0, 1, 0));
  }
  arrow->transform().LookAt(Vec3(own.x, arrow->transform().position().y, own.z));
}

void GuidSignal::PointScreenArrow(Vec3 user) {
  RectTransform* arrow = arrowImage.Get();
  if (!arrow) return;
  // User (0,0,0), current (0,0,5) and next (5,0,5) give side 25 and angle 90, so the arrow goes to
  // x = -75, mirrored. With next at (0,0,10) the angle is 180 and the bottom arrow is used.
  const float side = glm::cross(currentPoint - user, nextPoint - user).y;
  const float angle = Angle(nextPoint - currentPoint, user - currentPoint);
  Transform& t = arrow->transform();
  if (angle >= 45 && angle <= 135) {
    if (side == 0) return;
    arrow->anchoredPosition = side > 0 ? Vec2(-75, 0) : Vec2(75, 0);
    t.SetLocalScale(side > 0 ? Vec3(-1, 1, 1) : Vec3(1, 1, 1));
    t.SetLocalRotation(IdentityQuat());
    return;
  }
  arrow->anchoredPosition = Vec2(0, -75);
  t.SetLocalScale(Vec3(1, 1, 1));
  t.SetLocalRotation(AngleAxis(-90, vec3::forward));
}

void GuidSignalCopy::Update() {
  GameObject* from = target.Get();
  GameObject* to = orginal.Get();
  if (from && to) {
    to->transform().SetLocalRotation(from->transform().localRotation());
    to->transform().SetLocalPosition(from->transform().localPosition());
  }
  RectTransform* fromArrow = targetArrowImage.Get();
  RectTransform* toArrow = orginalArrowImage.Get();
  if (fromArrow && toArrow) {
    toArrow->transform().SetLocalRotation(fromArrow->transform().localRotation());
    toArrow->transform().SetLocalScale(fromArrow->transform().localScale());
    toArrow->anchoredPosition = fromArrow->anchoredPosition;
  }
  GameObject* fromDirect = targetDirectArrow.Get();
  GameObject* toDirect = orginalDirectArrow.Get();
  if (fromDirect && toDirect) {
    toDirect->transform().SetLocalScale(fromDirect->transform().localScale());
    toDirect->transform().SetLocalRotation(fromDirect->transform().localRotation());
    toDirect->transform().SetLocalPosition(fromDirect->transform().localPosition());
  }
  if (targetText && orginalText) orginalText->text = targetText->text;
}

}  // namespace pel
