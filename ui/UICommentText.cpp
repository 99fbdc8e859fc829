/*
 * Moves a comment by speed times frame time, so its pace does not depend on the frame rate.
 */
#include "ui/UICommentText.h"

#include "engine/core/World.h"
#include "ui/WordGenerator.h"

namespace pel {

void UICommentText::Awake() { rectTransform = GetComponent<RectTransform>(); }

void UICommentText::Update() {
  RectTransform* rect = rectTransform.Get();
  if (!rect) return;
  rect->anchoredPosition.x -= kSpeed * World::Get().time().deltaTime();
  // At x = -130 with width 120 the sum is -10, so it is recycled.
  if (rect->anchoredPosition.x + rect->sizeDelta.x < 0 && generator) generator->Recycle(*this);
}

}  // namespace pel
