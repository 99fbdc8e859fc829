/*
 * Places the red packet prop by its tag and ties the user's coming and going to the manager's
 * current prop and the main panel's button. The button's handler looks the manager up at each
 * press and does nothing without one.
 */
#include "props/RedPackageController.h"

#include "props/PropTags.h"
#include "props/RedPackage3DManager.h"
#include "ui/UIMainPanel.h"
#include "ui/UIPanelMgr.h"

namespace pel {
namespace {

void SetButton(bool state) {
  UIPanelMgr* panels = UIPanelMgr::Instance();
  if (UIMainPanel* main = panels ? panels->m_MainPanel.Get() : nullptr) main->SetBtnRedPackageState(state);
}

}  // namespace

void RedPackageController::Register() {
  PropTag tag;
  tag.attach = [](GameObject& instance, GameObject& child, const SceneListItem& item) -> PropControllerBase* {
    child.SetName(instance.name());
    auto* packet = child.AddComponent<RedPackageController>();
    packet->m_SceneListItem = item;
    return packet;
  };
  PropTags::Register("RedPackage", std::move(tag));
  UIMainPanel::showRedPackage = [] {
    if (RedPackage3DManager* manager = RedPackage3DManager::Instance()) manager->ShowRedPackage();
  };
}

void RedPackageController::Init() { gameObject()->SetActive(false); }

void RedPackageController::EnterPropArea() {
  PropControllerBase::EnterPropArea();
  // Comes before the button is shown, so a press on it finds this prop already set.
  if (RedPackage3DManager* manager = RedPackage3DManager::Instance()) manager->SetCurrentRedPackage(this);
  SetButton(true);
}

void RedPackageController::ExitPropArea() {
  // Only the button goes; the manager keeps its reference to this prop, which GainCoupon still
  // reads after calling this.
  SetButton(false);
  PropControllerBase::ExitPropArea();
}

}  // namespace pel
