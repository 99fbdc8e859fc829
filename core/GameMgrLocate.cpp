// GameMgr: the signal level kept from the stream of location fixes, and the loss of location.
#include <algorithm>

#include "core/GameMgr.h"
#include "core/GlobalDataTools.h"
#include "ui/StoreMgr.h"
#include "ui/UIARCountTips.h"
#include "ui/UIFirstEnterTips.h"
#include "ui/UIHandScanVideoTips.h"
#include "ui/UILocatedSucceedTips.h"
#include "ui/UIMainPanel.h"
#include "ui/UIMgr.h"
#include "ui/UIPanelMgr.h"
#include "ui/UIScanTips.h"
#include "ui/UISignalTips.h"
#include "ui/UITipsMgr.h"

namespace pel {
namespace {

// From level 1 with the last fix at 100 s, the level falls to 0 at about 110 s and to -1 at about
// 120 s, which counts as lost. The loss is then announced again every 30 s until a fix is
// accepted.
constexpr float kDecayStepSeconds = 10;
constexpr float kLostSeconds = 30;
constexpr float kMinFixSpacingSeconds = 1;

UIMainPanel* MainPanel() {
  UIPanelMgr* panels = UIPanelMgr::Instance();
  return panels ? panels->m_MainPanel.Get() : nullptr;
}

// The member pointer picks which panel to show; a missing tips manager or panel is skipped
// silently.
template <class Tips>
void ShowTips(Ref<Tips> UITipsMgr::*which, const TipsContent& content = {}) {
  UITipsMgr* tips = UIMgr::Tips();
  if (Tips* shown = tips ? (tips->*which).Get() : nullptr) shown->Show(content, {});
}

template <class Tips>
void HideTips(Ref<Tips> UITipsMgr::*which) {
  UITipsMgr* tips = UIMgr::Tips();
  if (Tips* shown = tips ? (tips->*which).Get() : nullptr) shown->Hide({});
}

void SetMapRootActive(bool active) {
  if (GameObject* root = GlobalDataTools::Instance().modleMapMgr.Get()) root->SetActive(active);
}


}  // namespace

void GameMgr::MapLocateSucceed() {
  const float now = Now();
  if (signalIndex <= 0) {
    signalIndex = 0;
  } else if (now - m_locateTime < kMinFixSpacingSeconds) {
    return;
  }
  m_locateTime = now;
  // Must be tested before m_hasLocated is set below, so both tips appear only on the first fix
  // after start or a loss.
  if (!m_hasLocated) {
    ShowTips(&UITipsMgr::m_UIARCountTips, std::to_string(m_arCount));
    ShowTips(&UITipsMgr::m_UILocatedSucceedTips);
  }
  signalIndex = std::min(signalIndex + 1, UIMainPanel::kSignalLevels - 1);
  if (UIMainPanel* main = MainPanel()) main->ReFreshSignalIcon(signalIndex);
  HideTips(&UITipsMgr::m_UISignalTips);
  HideTips(&UITipsMgr::m_UIHandScanVideoTips);
  HideTips(&UITipsMgr::m_UIScanTips);
  m_hasLocated = true;
  m_lastLocatedTime = now;
  SetMapRootActive(true);
  MapLocatedEvent.Invoke(false);
}

void GameMgr::SignalDamping() {
  const float now = Now();
  if (m_hasLocated) {
    if (now >= m_lastLocatedTime + kDecayStepSeconds) SignalLostCount();
  } else if (now >= m_lastLocatedTime + kLostSeconds) {
    SignalLost();
  }
}

void GameMgr::SignalLostCount() {
  // Restarts the ten-second wait; otherwise the level would drop on every following frame.
  m_lastLocatedTime = Now();
  --signalIndex;
  if (signalIndex >= 0) {
    if (UIMainPanel* main = MainPanel()) main->ReFreshSignalIcon(signalIndex);
    return;
  }
  SignalLost();
  m_hasLocated = false;
}

void GameMgr::SignalLost() {
  if (signalIndex > 0) return;
  SetMapRootActive(false);
  ShowTips(&UITipsMgr::m_UIFirstEnterTips);
  ShowTips(&UITipsMgr::m_UIHandScanVideoTips,
           std::string("信号丢失了，请重新扫描一下周边环境，扫描店铺更容易找回信号哦~"));
  StoreMgr::StoreLost();
  if (UIMgr* ui = UIMgr::Instance()) ui->GameUIPause();
  MapLocatedEvent.Invoke(true);
  // Restarts the wait for SignalDamping, which would otherwise repeat the tips and the event each
  // frame.
  m_lastLocatedTime = Now();
}

}  // namespace pel
