/*
 * Eases a label towards a target set by Move and switches its object off after one second. Update
 * does nothing until Move has run.
 */
#include "minigames/AutoHide.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace pel {

void AutoHide::Awake() { rect = GetComponent<RectTransform>(); }

void AutoHide::Move() {
  if (!rect) return;
  m_targetPos = rect->anchoredPosition + Vec2{0, 95};
  m_isMove = true;
  CallLater(1, [this] {
    m_isMove = false;
    gameObject()->SetActive(false);
  });
}

void AutoHide::Update() {
  if (!m_isMove || !rect) return;
  // Covers a share of the remaining distance each frame: at 60 frames per second the share is
  // 0.05, so the first step is 4.75 of 95 units and later ones shrink.
  const float t = 3 * World::Get().time().deltaTime();
  rect->anchoredPosition += (m_targetPos - rect->anchoredPosition) * t;
}

}  // namespace pel
