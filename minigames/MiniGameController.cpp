/*
 * Links a prop in the scene to the game panel its name selects. Register fills in name and
 * duration when the prop is attached, Init puts it to sleep, and entering its area wakes its first
 * child. A tap copies the prop's data into the panel before showing it; leaving the area closes
 * the game. The activity prop hands its data to the activity panel on entry instead, and switches
 * a button of the main panel.
 */
#include "minigames/MiniGameController.h"

#include "engine/physics/Collider.h"
#include "minigames/ActivityMgr.h"
#include "props/PropTags.h"
#include "ui/UIMainPanel.h"
#include "ui/UIPanelMgr.h"

namespace pel {
namespace {

UIMainPanel* MainPanel() {
  UIPanelMgr* panels = UIPanelMgr::Instance();
  return panels ? panels->m_MainPanel.Get() : nullptr;
}

void SetActive(Transform* t, bool on) {
  if (t) t->gameObject()->SetActive(on);
}

}  // namespace

void MiniGameController::Register() {
  PropTag tag;
  tag.attach = [](GameObject& instance, GameObject& child, const SceneListItem& item) -> PropControllerBase* {
    // This name is later compared with the literals in GamePanel, so it must match one of them
    // exactly for a tap to open a game.
    const std::string name = instance.name();
    child.SetName(name);
    auto* game = child.AddComponent<MiniGameController>();
    game->gameName = name;
    game->gameDuration = static_cast<float>(item.sceneInfo.duration);
    return game;
  };
  PropTags::Register("MiniGame", std::move(tag));
}

MiniGameBase* MiniGameController::GamePanel() const {
  UIPanelMgr* panels = UIPanelMgr::Instance();
  if (!panels) return nullptr;
  // An unknown name gives null, which the cast passes on; callers then skip the game part.
  UIPanelBase* panel = gameName == "红包雨游戏" ? panels->m_RedPackageGamePanel.Get()
                       : gameName == "拼图游戏" ? panels->m_PuzzleGamePanel.Get()
                       : gameName == "飞刀游戏" ? panels->m_KnifeGamePanel.Get()
                                                : nullptr;
  return dynamic_cast<MiniGameBase*>(panel);
}

void MiniGameController::Init() {
  ActivityMgr* activity = ActivityMgr::Instance();
  // Tests the coupons and the prop name, so both must be set before Init runs.
  if (activity && !couponList.empty() && propName != kActivityName) activity->miniGameList.emplace_back(this);
  gameObject()->SetActive(false);
}

void MiniGameController::EnterPropArea() {
  PropControllerBase::EnterPropArea();
  if (propName != kActivityName) {
    SetActive(transform().GetChild(0), true);
    return;
  }
  if (Collider* own = GetComponent<Collider>()) own->SetEnabled(false);
  if (ActivityMgr* activity = ActivityMgr::Instance()) {
    activity->couponIdList = couponList;
    activity->sceneId = sceneId;
    activity->gameDuration = gameDuration;
    activity->m_ActivityController = Ref<MiniGameController>(this);
  }
  if (UIMainPanel* main = MainPanel()) main->SetBtnActivityState(true);
  SetActive(transform().GetChild(0), false);
}

void MiniGameController::ExitPropArea() {
  if (propName == kActivityName) {
    if (UIMainPanel* main = MainPanel()) main->SetBtnActivityState(false);
  } else if (MiniGameBase* game = GamePanel()) {
    // Runs whether or not a game was opened: it hides the information panel, clears isBegin and
    // shows the main panel.
    game->GameClose1();
  }
  PropControllerBase::ExitPropArea();
}

void MiniGameController::OnMouseDown() {
  if (MiniGameBase* game = GamePanel()) {
    game->couponIdList = couponList;
    game->sceneId = sceneId;
    game->gameDuration = gameDuration;
    game->Show(0, {});
    if (ActivityMgr* activity = ActivityMgr::Instance()) activity->currentMiniGameController = Ref<MiniGameController>(this);
  }
  // Done for an unknown name too, so the prop goes to sleep after every tap.
  gameObject()->SetActive(false);
}

}  // namespace pel
