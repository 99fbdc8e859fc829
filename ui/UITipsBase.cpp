/*
 * Runs the show and hide of a tips as timed steps, with isMove as the lock that admits one at a
 * time. ShowAnimated and HideAnimated take the lock, and CompleteLater releases it after the
 * delay, runs the callbacks and starts a show kept from a hide. The virtual Show and Hide only
 * forward to these two, so derived tips can replace them and still use the base animation.
 */
#include "ui/UITipsBase.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "ui/UIChildren.h"
#include "ui/UIMgr.h"
#include "ui/UITipsMgr.h"

namespace pel {

void UITipsBase::Init() {
  m_rect = GetComponent<RectTransform>();
  m_animator = GetComponent<Animator>();
  m_BtnExit = FindInDescendants<Button>(transform(), "BtnExit");
  m_ContentText = FindInDescendants<Text>(transform(), "ContentText");
  if (Button* exit = m_BtnExit.Get()) {
    Ref<UITipsBase> self(this);
    exit->onClick.AddListener([self] {
      if (self) self->OnBtnExitClick();
    });
  }
}

void UITipsBase::Show(const TipsContent& content, std::function<void()> action) {
  ShowAnimated(content, std::move(action));
}

void UITipsBase::Hide(std::function<void()> action) { HideAnimated(std::move(action)); }

void UITipsBase::OnBtnExitClick() {
  Ref<UITipsBase> self(this);
  // Deactivation waits in the completion, since the hide animation needs an active object.
  Hide([self] {
    if (self) self->gameObject()->SetActive(false);
  });
}

void UITipsBase::SetContent(const TipsContent& value) {
  if (!value) return;
  if (Text* text = m_ContentText.Get()) text->text = *value;
}

bool UITipsBase::ShowAnimated(const TipsContent& content, std::function<void()> action) {
  if (isMove) {
    // A result arriving while the previous one folds away is shown, not lost.
    if (hiding_) laterShow_ = LaterShow{content, std::move(action)};
    return false;
  }
  isMove = true;
  gameObject()->SetActive(true);
  SetContent(content);
  if (Animator* animator = m_animator.Get()) animator->Play("Show");
  CompleteLater(std::move(action));
  return true;
}

bool UITipsBase::HideAnimated(std::function<void()> action) {
  if (isMove) {
    // The latest request wins: a hide cancels the show waiting behind the one in progress.
    if (hiding_) laterShow_.reset();
    return false;
  }
  isMove = true;
  hiding_ = true;
  if (Animator* animator = m_animator.Get()) animator->Play("Hide");
  CompleteLater(std::move(action));
  UITipsMgr* tips = UIMgr::Tips();
  if (GameObject* bg = tips ? tips->bg.Get() : nullptr) bg->SetActive(false);
  return true;
}

void UITipsBase::CompleteLater(std::function<void()> action) {
  Ref<UITipsBase> self(this);
  UIMgr::RunLater(*this, kAnimationSeconds, [self, action = std::move(action)] {
    UITipsBase* tips = self.Get();
    if (!tips) return;
    // The lock is released before the callbacks, so they and the kept show can start a new
    // animation.
    tips->isMove = false;
    tips->hiding_ = false;
    if (tips->hideAction) tips->hideAction();
    if (action) action();
    // The kept show comes last, because the exit button's action deactivates the object and would
    // otherwise hide the new text. The exchange empties the slot first, so the show runs once.
    if (auto later = std::exchange(tips->laterShow_, std::nullopt)) tips->Show(later->content, std::move(later->action));
  });
}

}  // namespace pel
