#pragma once
// A turn sign along the route: it stands over the current route point facing the user, a 3D arrow
// at the user's feet points at it, and a screen arrow tells left, right or straight on from the
// turn between the current and the next point.
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace pel {

class GuidSignal : public Behaviour<GuidSignal> {
 public:
  Ref<GameObject> directArrow;
  Ref<GameObject> player;
  Vec3 currentPoint{0, 0, 0};
  Vec3 nextPoint{0, 0, 0};
  Ref<RectTransform> arrowImage;
  Ref<Text> distanceText;
  /// Metres shown, as a whole number.
  float distance = 0;

  void Update() override;

 private:
  void PlaceArrow(Vec3 user);
  void PointScreenArrow(Vec3 user);
};

/// Makes one sign mirror another (a copy shown elsewhere on screen).
class GuidSignalCopy : public Behaviour<GuidSignalCopy> {
 public:
  Ref<GameObject> target;
  Ref<RectTransform> targetArrowImage;
  Ref<GameObject> targetDirectArrow;
  Ref<Text> targetText;
  Ref<GameObject> orginal;
  Ref<RectTransform> orginalArrowImage;
  Ref<GameObject> orginalDirectArrow;
  Ref<Text> orginalText;

  void Update() override;
};

}  // namespace pel
