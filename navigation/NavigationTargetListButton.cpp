/*
 * Links one list entry to one navigation target. SetText and SetTarget store what a later click
 * uses: the click checks whether a run may start, hands the target to PathMgr and shows the stored
 * name on the AR panel. Callbacks hold Ref handles and test them before use, so they do nothing
 * once their object is gone.
 */
#include "navigation/NavigationTargetListButton.h"

#include "content/ResourceManager.h"
#include "core/GameMgr.h"
#include "core/GlobalDataTools.h"
#include "navigation/PathMgr.h"
#include "navigation/UIARContent.h"
#include "ui/UIHandScanVideoTips.h"
#include "ui/UIMgr.h"
#include "ui/UITipsMgr.h"

namespace pel {
namespace {

// The marker is the target's first child; a null target or one without a child is passed over.
void SetMarkerActive(GameObject* target, bool on) {
  Transform* marker = target ? target->transform().GetChild(0) : nullptr;
  if (marker) marker->gameObject()->SetActive(on);
}

}  // namespace

void NavigationTargetListButton::Awake() {
  m_Text = Ref<Text>(gameObject()->GetComponentInChildren<Text>(true));
  m_button = Ref<Button>(GetComponent<Button>());
}

void NavigationTargetListButton::Start() {
  Button* button = m_button.Get();
  if (!button) return;
  Ref<NavigationTargetListButton> self(this);
  button->onClick.AddListener([self] {
    if (self) self->OnBtnClicked();
  });
}

void NavigationTargetListButton::SetText(const std::string& text) {
  targetName = text;
  if (Text* label = m_Text.Get()) label->text = text;
}

void NavigationTargetListButton::SetIcon(const std::string& url) {
  m_Image = Ref<RawImage>(gameObject()->GetComponentInChildren<RawImage>(true));
  ResourceManager* resources = ResourceManager::Instance();
  if (!m_Image || !resources) return;
  Ref<RawImage> image = m_Image;
  resources->LoadImage(url, [image](std::shared_ptr<Texture> texture) {
    RawImage* shown = image.Get();
    if (shown) shown->texture = texture ? std::move(texture) : GlobalDataTools::Instance().DefaultTexture();
  });
}

void NavigationTargetListButton::SetTarget(GameObject* go) {
  // Only the old target's marker changes here; the new one's is left as it is until a click shows
  // it.
  SetMarkerActive(target.Get(), false);
  target = Ref<GameObject>(go);
}

void NavigationTargetListButton::OnBtnClicked() {
  GameMgr* game = GameMgr::Instance();
  // Outside desktop mode, a signalIndex of 0 ends the click here, even when there is no tip panel
  // to show.
  if (game && !game->runAtWindow && game->signalIndex < 1) {
    UITipsMgr* tips = UIMgr::Tips();
    if (UIHandScanVideoTips* scan = tips ? tips->m_UIHandScanVideoTips.Get() : nullptr) {
      scan->Show(std::string(kScanFirstText), {});
    }
    return;
  }
  GameObject* goal = target.Get();
  PathMgr* manager = PathMgr::Instance();
  if (!goal || !manager) return;
  SetMarkerActive(goal, true);
  manager->SetLinePathDestination(*goal);
  // The run has already been requested, so a missing panel costs only the display.
  if (UIARContent* panel = UIARContent::Current()) {
    panel->gameObject()->SetActive(true);
    panel->SetBtnStopNavigationState(true);
    panel->SetBtnStopNavigationText(targetName);
  }
}

}  // namespace pel
