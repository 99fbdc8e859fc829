/*
 * Runs the show and hide cycle shared by the panels. Show clears the screen before it marks itself
 * visible, while Hide marks itself hidden before it brings back the main panel. Both end in
 * Animate, which holds isMove until its timer fires.
 */
#include "ui/UIPanelBase.h"

#include "engine/core/GameObject.h"
#include "ui/UIMainPanel.h"
#include "ui/UIMgr.h"
#include "ui/UIPanelMgr.h"
#include "ui/UITipsMgr.h"

namespace pel {

void UIPanelBase::Awake() {
  m_rect = GetComponent<RectTransform>();
  m_animator = GetComponent<Animator>();
}

void UIPanelBase::Init() {
  if (UIPanelMgr* panels = UIPanelMgr::Instance()) panels->m_UIPanelList.emplace_back(this);
}

void UIPanelBase::Show(float waitTime, std::function<void()> action) {
  if (isMove || m_visible) return;
  if (UITipsMgr* tips = UIMgr::Tips()) tips->HideAllTips({});
  if (UIPanelMgr* panels = UIPanelMgr::Instance()) panels->HideAllPanel({});
  // Set only after HideAllPanel, which would otherwise find this panel visible and hide it.
  m_visible = true;
  gameObject()->SetActive(true);
  if (stopNavigation) stopNavigation();
  Animate("Show", waitTime, std::move(action));
}

void UIPanelBase::Hide(float waitTime, std::function<void()> action) {
  if (!m_visible || isMove) return;
  // Cleared before main->Show, because that calls HideAllPanel and would ask this panel to hide a
  // second time.
  m_visible = false;
  UIPanelMgr* panels = UIPanelMgr::Instance();
  // The main panel hiding must not show itself again.
  if (UIMainPanel* main = panels ? panels->m_MainPanel.Get() : nullptr; main && main != this) main->Show(0, {});
  Animate("Hide", waitTime, std::move(action));
}

void UIPanelBase::Animate(const char* state, float waitTime, std::function<void()> action) {
  Animator* animator = m_animator.Get();
  // isMove stays false here, so a panel without an animator accepts the next request at once.
  if (!animator) return;
  isMove = true;
  animator->Play(state);
  Ref<UIPanelBase> self(this);
  UIMgr::RunLater(*this, waitTime, [self, action = std::move(action)] {
    UIPanelBase* panel = self.Get();
    if (!panel) return;
    // Released before the callbacks, so that they can show or hide this panel again.
    panel->isMove = false;
    if (panel->hideAction) panel->hideAction();
    if (action) action();
  });
}

}  // namespace pel
