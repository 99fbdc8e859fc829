/*
 * Carries the life cycle shared by the mini-games: Show opens the entry screen, GameBegin swaps it
 * for the playing field, and the end panels' buttons lead to a replay, the next level or the main
 * panel. The steps are virtual, so a game adds its own work around the base version. isBegin
 * decides whether Show brings up the entry screen, and the activity panel's isPlaying decides
 * whether Show does anything. Absent panels and managers are skipped throughout.
 */
#include "minigames/MiniGameBase.h"

#include "minigames/ActivityMgr.h"
#include "navigation/PathMgr.h"
#include "ui/DrawLineManager.h"
#include "ui/StoreMgr.h"
#include "ui/UIChildren.h"
#include "ui/UIMainPanel.h"
#include "ui/UIMgr.h"
#include "ui/UIPanelMgr.h"
#include "ui/UITipsMgr.h"

namespace pel {
namespace {

// A missing part gives an empty reference, which SetActive below ignores, so a panel may be
// authored without it.
Ref<GameObject> Part(const Transform& root, const char* name) {
  Transform* found = FindDescendant(root, name);
  return Ref<GameObject>(found ? found->gameObject() : nullptr);
}

void SetActive(const Ref<GameObject>& object, bool on) {
  if (GameObject* o = object.Get()) o->SetActive(on);
}

UIMainPanel* MainPanel() {
  UIPanelMgr* panels = UIPanelMgr::Instance();
  return panels ? panels->m_MainPanel.Get() : nullptr;
}

void HideAllTips() {
  if (UITipsMgr* tips = UIMgr::Tips()) tips->HideAllTips({});
}

}  // namespace

void MiniGameBase::Init() {
  UIPanelBase::Init();
  gameContent = Part(transform(), "GameContent");
  gameInfoPanel = Part(transform(), "GameInfoPanel");
  successEndPanel = Part(transform(), "SuccessEndPanel");
  failedEndPanel = Part(transform(), "FailedEndPanel");
  btnBegin = FindInDescendants<Button>(transform(), "BtnBegin");
  btnClose1 = FindInDescendants<Button>(transform(), "BtnClose1");
  // The panel registry initialises panels that may have initialised themselves already.
  if (m_bound) return;
  m_bound = true;
  Ref<MiniGameBase> self(this);
  // Calling through the member pointer still dispatches virtually: BtnBegin on a knife panel runs
  // KnifeGame::GameBegin, not just the base step. The reference is tested at each press in case
  // the panel has gone.
  auto bind = [self](Button* button, void (MiniGameBase::*step)()) {
    if (button) button->onClick.AddListener([self, step] {
      if (MiniGameBase* game = self.Get()) (game->*step)();
    });
  };
  bind(btnBegin.Get(), &MiniGameBase::GameBegin);
  bind(btnClose1.Get(), &MiniGameBase::GameClose1);
  for (const Ref<GameObject>* panel : {&successEndPanel, &failedEndPanel}) {
    GameObject* end = panel->Get();
    if (!end) continue;
    // Searched from each end panel separately, since both may hold buttons with the same names.
    bind(FindInDescendants<Button>(end->transform(), "BtnRePlay"), &MiniGameBase::GameRePlay);
    bind(FindInDescendants<Button>(end->transform(), "BtnNextLevel"), &MiniGameBase::NextGameLevel);
    bind(FindInDescendants<Button>(end->transform(), "BtnClose2"), &MiniGameBase::GameClose2);
  }
}

// Both arguments are ignored; the action is never called, so callers can't wait on it.
void MiniGameBase::Show(float, std::function<void()>) {
  ActivityMgr* activity = ActivityMgr::Instance();
  if (activity && activity->isPlaying) return;
  // Panels are authored switched off; the entry screen needs its panel on.
  gameObject()->SetActive(true);
  // A game already begun keeps its entry screen hidden when the panel is shown again.
  if (!isBegin) SetActive(gameInfoPanel, true);
  if (DrawLineManager* drawing = DrawLineManager::Instance()) drawing->m_drawOnUI = true;
  StoreMgr::StoreLost();
  HideAllTips();
  if (UIMainPanel* main = MainPanel()) main->Hide(0, {});
  if (activity) activity->isPlaying = false;
  // Counted as shown, so that hiding it brings the main panel back.
  m_visible = true;
}

bool MiniGameBase::IsOpen() const {
  for (const Ref<GameObject>* part : {&gameInfoPanel, &gameContent, &successEndPanel, &failedEndPanel}) {
    // Asks for the state in the hierarchy, so a part that is switched on under a hidden panel
    // doesn't count as open.
    if (const GameObject* shown = part->Get(); shown && shown->activeInHierarchy()) return true;
  }
  return false;
}

void MiniGameBase::GameBegin() {
  PathMgr* navigation = PathMgr::Instance();
  // Read before navigation is stopped, while m_isMoving still tells whether a run was under way.
  // Without one the reference is emptied, so no target from an earlier game lingers.
  m_navigationTarget = navigation && navigation->m_isMoving ? navigation->m_target : Ref<GameObject>();
  if (stopNavigation) stopNavigation();
  StoreMgr::StoreLost();
  HideAllTips();
  isBegin = true;
  SetActive(gameInfoPanel, false);
  SetActive(gameContent, true);
}

void MiniGameBase::GameEnd() {
  if (DrawLineManager* drawing = DrawLineManager::Instance()) drawing->m_drawOnUI = false;
}

void MiniGameBase::GameRePlay() {
  // Only the end panels are closed; the playing field stays as it is, and restarting the round is
  // left to the override.
  for (const Ref<GameObject>* panel : {&successEndPanel, &failedEndPanel}) {
    if (GameObject* p = panel->Get(); p && p->activeSelf()) p->SetActive(false);
  }
}

void MiniGameBase::NextGameLevel() {
  // Cleared before the main panel's handler is called, because Show returns at once while this
  // flag is set.
  if (ActivityMgr* activity = ActivityMgr::Instance()) activity->isPlaying = false;
  // Runs the game's own clearing while its playing field is still switched on.
  Reset();
  SetActive(gameContent, false);
  SetActive(successEndPanel, false);
  SetActive(failedEndPanel, false);
  if (UIMainPanel* main = MainPanel()) main->OnBtnMiniGameClick();
}

void MiniGameBase::GameClose2() {
  SetActive(gameContent, false);
  SetActive(successEndPanel, false);
  SetActive(failedEndPanel, false);
  // Lets the next Show start from the entry screen again. Reset is not called here, so a game with
  // leftovers clears them in its override first.
  isBegin = false;
  BackToMainPanel();
}

// Leaves from the entry screen, so neither the playing field nor the end panels need switching
// off.
void MiniGameBase::GameClose1() {
  SetActive(gameInfoPanel, false);
  isBegin = false;
  BackToMainPanel();
}

void MiniGameBase::BackToMainPanel() {
  if (UIMainPanel* main = MainPanel()) main->Show(0, {});
  if (ActivityMgr* activity = ActivityMgr::Instance()) activity->isPlaying = false;
}

}  // namespace pel
