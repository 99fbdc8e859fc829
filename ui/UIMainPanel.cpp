/*
 * Connects the main panel's buttons to the other panels and tips, and displays the signal level.
 * Init finds the bars by child position and the controls inside them by name, so reordering the
 * first three children breaks the lookup. The click handlers fetch the panel and tips registries
 * at the moment of the click and skip the steps whose registry is absent. The state setters switch
 * objects on or off and leave m_visible alone.
 */
#include "ui/UIMainPanel.h"

#include "backend/NetWorkManager.h"
#include "engine/core/Debug.h"
#include "ui/StoreMgr.h"
#include "ui/UIChildren.h"
#include "ui/UIMgr.h"
#include "ui/UIPanelMgr.h"
#include "ui/UISignalTips.h"
#include "ui/UITeachPanel.h"
#include "ui/UITipsMgr.h"

namespace pel {
namespace {

void SetActive(GameObject* object, bool state) {
  if (object) object->SetActive(state);
}

void SetActive(const Ref<Button>& button, bool state) { SetActive(button ? button->gameObject() : nullptr, state); }

void MoveDown(Transform* bar, float height) {
  RectTransform* rect = bar ? bar->gameObject()->GetComponent<RectTransform>() : nullptr;
  if (rect) rect->anchoredPosition.y -= height;
}

void ShowPanel(UIPanelBase* panel) {
  if (panel) panel->Show(0, {});
}

}  // namespace

void UIMainPanel::Init() {
  Transform* topBar = transform().GetChild(0);
  Transform* rightBar = transform().GetChild(1);
  Transform* mask = transform().GetChild(2);
  if (!topBar || !rightBar) Debug::LogError("UIMainPanel: the top bar or the right bar is missing");
  m_SignalImage = topBar ? FindInDescendants<Image>(*topBar, "SignalImage") : nullptr;
  m_BtnBack = Connect(topBar, "BtnBack", [] { NetWorkManager::Instance()->UnityCancle(); });
  m_BtnMiniGame = Connect(rightBar, "BtnMiniGame", [this] { OnBtnMiniGameClick(); });
  m_BtnARContent = Connect(rightBar, "BtnARContent", [this] { OnBtnARContentClick(); });
  m_BtnTeach = Connect(rightBar, "BtnTeach", [this] { OnBtnTeachClick(); });
  m_BtnDrawLine = Connect(rightBar, "BtnDrawLine", [this] { OnBtnDrawLineClick(); });
  m_BtnRedPackage = Connect(rightBar, "BtnRedPackage", [this] { OnBtnRedPackageClick(); });
  m_RightBarMask = mask ? mask->gameObject() : nullptr;
  // The authored main panel is up from the start; counting it hidden would make the first panel
  // that hides re-show it, and that show would hide the tips of the moment (a coupon result).
  m_visible = gameObject()->activeSelf();
  ShowSignalIcon(0);
}

Ref<Button> UIMainPanel::Connect(Transform* bar, const char* name, std::function<void()> onClick) {
  Button* button = bar ? FindInDescendants<Button>(*bar, name) : nullptr;
  if (!button) {
    Debug::LogError(std::string("UIMainPanel: no button ") + name);
    return {};
  }
  // The handlers given to Connect capture a bare this. Testing the Ref first keeps them from
  // running once the panel is gone.
  Ref<UIMainPanel> self(this);
  button->onClick.AddListener([self, onClick = std::move(onClick)] {
    if (self) onClick();
  });
  return Ref<Button>(button);
}

// Returns false only for a level outside 0 to 3, which makes ReFreshSignalIcon leave the tips as
// they are. A missing icon or root still returns true, so the tips follow the level even when no
// picture changes.
bool UIMainPanel::ShowSignalIcon(int level) {
  if (level < 0 || level >= kSignalLevels) {
    Debug::LogError("UIMainPanel: no signal icon for level " + std::to_string(level));
    return false;
  }
  UIMgr* root = UIMgr::Instance();
  if (Image* icon = m_SignalImage.Get(); icon && root) icon->sprite = root->signalIcons[static_cast<size_t>(level)];
  return true;
}

void UIMainPanel::ReFreshSignalIcon(int value) {
  if (!ShowSignalIcon(value)) return;
  UITipsMgr* tips = UIMgr::Tips();
  UISignalTips* signalTips = tips ? tips->m_UISignalTips.Get() : nullptr;
  if (!signalTips) return;
  if (value < 1) {
    signalTips->Show({}, {});
  } else {
    signalTips->Hide({});
  }
}

// The bars are reached as the parents of two of their buttons, so Init must have found those
// buttons and they must sit directly in their bars. If a button is missing, its bar stays where it
// is.
void UIMainPanel::SetBarHeight(float height) {
  MoveDown(m_BtnBack ? m_BtnBack->transform().parent() : nullptr, height);
  MoveDown(m_BtnARContent ? m_BtnARContent->transform().parent() : nullptr, height);
}

void UIMainPanel::SetRightBarState(bool state) {
  Transform* rightBar = transform().GetChild(1);
  SetActive(rightBar ? rightBar->gameObject() : nullptr, state);
}

void UIMainPanel::SetRightBarMaskState(bool state) { SetActive(m_RightBarMask.Get(), state); }
void UIMainPanel::SetBtnActivityState(bool state) { SetActive(m_BtnMiniGame, state); }
void UIMainPanel::SetBtnDrawLineState(bool state) { SetActive(m_BtnDrawLine, state); }
void UIMainPanel::SetBtnRedPackageState(bool state) { SetActive(m_BtnRedPackage, state); }

void UIMainPanel::OnBtnARContentClick() {
  if (UIPanelMgr* panels = UIPanelMgr::Instance()) ShowPanel(panels->m_UIARContentPanel.Get());
}

void UIMainPanel::OnBtnMiniGameClick() {
  StoreMgr::StoreLost();
  if (UITipsMgr* tips = UIMgr::Tips()) tips->HideAllTips({});
  if (UIPanelMgr* panels = UIPanelMgr::Instance()) ShowPanel(panels->m_AcitvityPanel.Get());
}

// The mask over the right bar goes up first and is not lowered by this class; it stays until
// SetRightBarMaskState(false) is called. The packet opens last, after the hide requests, so they
// cannot touch what it shows.
void UIMainPanel::OnBtnRedPackageClick() {
  SetRightBarMaskState(true);
  if (UIPanelMgr* panels = UIPanelMgr::Instance()) panels->HideAllPanel({});
  if (UITipsMgr* tips = UIMgr::Tips()) tips->HideAllTips({});
  if (showRedPackage) showRedPackage();
}

void UIMainPanel::OnBtnTeachClick() {
  if (UIPanelMgr* panels = UIPanelMgr::Instance()) ShowPanel(panels->m_UITeachPanel.Get());
}

void UIMainPanel::OnBtnDrawLineClick() {
  UIPanelMgr* panels = UIPanelMgr::Instance();
  UIPanelBase* drawing = panels ? panels->m_UIDrawLinePanel.Get() : nullptr;
  // Checked before the right bar is switched off: a missing drawing panel could not bring the bar
  // back, and one that is already visible needs no second show.
  if (!drawing || drawing->m_visible) return;
  SetRightBarState(false);
  drawing->Show(0, {});
}

}  // namespace pel
