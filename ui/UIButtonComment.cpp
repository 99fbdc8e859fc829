/*
 * Switches a shop's flying comments from one button and keeps the icon in step. No on/off state is
 * stored here: CommentsFlying reads it from whether the panel's word generator object is active.
 */
#include "ui/UIButtonComment.h"

#include "core/GameMgr.h"
#include "props/StoreController.h"
#include "ui/StoreMgr.h"
#include "ui/UIStore.h"
#include "ui/WordGenerator.h"

namespace pel {

void UIButtonComment::Awake() {
  m_img = GetComponent<Image>();
  m_btn = GetComponent<Button>();
}

void UIButtonComment::Start() {
  // The flag is set in the same test, so a repeated Start adds no second listener; without a
  // button it stays false.
  if (!m_btn || std::exchange(listening_, true)) return;
  Ref<UIButtonComment> self(this);
  m_btn->onClick.AddListener([self] {
    if (self) self->OnClick();
  });
}

void UIButtonComment::Init() { SetIcon(0); }

void UIButtonComment::SetIcon(int index) {
  GameMgr* game = GameMgr::Instance();
  if (!game || !m_img || index < 0 || static_cast<size_t>(index) >= game->commentSprites.size()) return;
  m_img->sprite = game->commentSprites[static_cast<size_t>(index)];
}

bool UIButtonComment::CommentsFlying() const {
  UIStore* panel = store.Get();
  WordGenerator* words = panel ? panel->wordGenerator.Get() : nullptr;
  return words && words->gameObject()->activeSelf();
}

void UIButtonComment::OnClick() {
  // The state is read before the switch below: comments flying now are about to stop, hence icon
  // 0.
  SetIcon(CommentsFlying() ? 0 : 1);
  StoreMgr* stores = StoreMgr::Instance();
  if (UIStore* panel = store.Get()) panel->ShowOrHideShopComment(stores ? stores->currentStore.Get() : nullptr);
}

void UIButtonComment::OnDisable() {
  if (CommentsFlying()) SetIcon(0);
}

}  // namespace pel
