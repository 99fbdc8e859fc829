/*
 * Switches a drawing zone on and off as the user enters and leaves it. Entry wakes the zone's
 * objects first, then gives its transform to the drawing manager and turns on the panel's button;
 * exit takes these back before the objects go to sleep. Managers and panels are looked up afresh
 * on each call and skipped when null.
 */
#include "props/DrawLineController.h"

#include "props/PropTags.h"
#include "ui/DrawLineManager.h"
#include "ui/UIMainPanel.h"
#include "ui/UIPanelMgr.h"

namespace pel {
namespace {

UIMainPanel* MainPanel() {
  UIPanelMgr* panels = UIPanelMgr::Instance();
  return panels ? panels->m_MainPanel.Get() : nullptr;
}

// Reaches the direct children and the root itself; deeper descendants keep their own active flags.
void SetTreeActive(Transform& root, bool on) {
  for (int i = 0; i < root.childCount(); ++i) root.GetChild(i)->gameObject()->SetActive(on);
  root.gameObject()->SetActive(on);
}

}  // namespace

void DrawLineController::Register() {
  PropTag tag;
  tag.attach = [](GameObject&, GameObject& child, const SceneListItem&) -> PropControllerBase* {
    child.SetActive(true);
    return child.AddComponent<DrawLineController>();
  };
  tag.takesCoupons = false;
  PropTags::Register("DrawLine", std::move(tag));
}

void DrawLineController::Init() { gameObject()->SetActive(false); }

void DrawLineController::EnterPropArea() {
  PropControllerBase::EnterPropArea();
  SetTreeActive(transform(), true);
  if (DrawLineManager* drawing = DrawLineManager::Instance()) drawing->SetDrawLineState(&transform());
  if (UIMainPanel* main = MainPanel()) main->SetBtnDrawLineState(true);
}

void DrawLineController::ExitPropArea() {
  PropControllerBase::ExitPropArea();
  if (UIMainPanel* main = MainPanel()) main->SetBtnDrawLineState(false);
  UIPanelMgr* panels = UIPanelMgr::Instance();
  if (UIPanelBase* drawingPanel = panels ? panels->m_UIDrawLinePanel.Get() : nullptr) drawingPanel->Hide(0, {});
  // The manager gets null while the zone is still active; deactivation comes last.
  if (DrawLineManager* drawing = DrawLineManager::Instance()) drawing->SetDrawLineState(nullptr);
  SetTreeActive(transform(), false);
}

}  // namespace pel
