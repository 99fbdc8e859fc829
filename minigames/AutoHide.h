#pragma once
// A score label that floats up 95 units and hides itself a second later.
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace pel {

class AutoHide : public Behaviour<AutoHide> {
 public:
  Ref<RectTransform> rect;
  Vec2 m_targetPos{0, 0};
  bool m_isMove = false;

  void Awake() override;
  void Move();
  void Update() override;
};

}  // namespace pel
