/*
 * Runs the activity panel around one shared index: button i under the shop list stands for entry i
 * of miniGameList. Show refreshes the marks and decides whether all games are won; a shop button
 * closes the panel and starts navigation, and the collect button opens the reward only after that
 * decision. A finished game reports back through SetCurrentGameState, which sets the flag that the
 * next refresh reads.
 */
#include "minigames/ActivityMgr.h"

#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "minigames/MiniGameController.h"
#include "ui/UIChildren.h"
#include "ui/UIPanelMgr.h"
#include "ui/UIRedPackagePanel.h"

namespace pel {
namespace {

Ref<ActivityMgr>& InstanceSlot() {
  static Ref<ActivityMgr> instance;
  return instance;
}

Ref<GameObject> Part(const Transform& root, const char* name) {
  Transform* found = FindDescendant(root, name);
  return Ref<GameObject>(found ? found->gameObject() : nullptr);
}

void SetActive(const Ref<GameObject>& object, bool on) {
  if (GameObject* o = object.Get()) o->SetActive(on);
}

}  // namespace

ActivityMgr* ActivityMgr::Instance() { return InstanceSlot().Get(); }

void ActivityMgr::Init() {
  MiniGameBase::Init();
  InstanceSlot() = Ref<ActivityMgr>(this);
  activityContent = Part(transform(), "ActivityContent");
  if (Transform* list = FindDescendant(transform(), "BtnShopList")) {
    // A child without a Button still takes a slot, so the positions keep matching miniGameList.
    for (int i = 0; i < list->childCount(); ++i) btnShopList.emplace_back(list->GetChild(i)->gameObject()->GetComponent<Button>());
  }
  btnClose = FindInDescendants<Button>(transform(), "BtnClose");
  btnCompound = FindInDescendants<Button>(transform(), "BtnCompound");
  redPackageText = Part(transform(), "RedPackageText");
  Connect();
}

void ActivityMgr::OnDestroy() {
  // Cleared only while it still points here, so destroying an older panel does not drop a newer
  // one.
  if (InstanceSlot().Get() == this) InstanceSlot().Reset();
}

void ActivityMgr::Connect() {
  Ref<ActivityMgr> self(this);
  for (size_t i = 0; i < btnShopList.size(); ++i) {
    // The listener holds a Ref and tests it, because a click may come after the panel is gone.
    if (Button* button = btnShopList[i].Get()) button->onClick.AddListener([self, i] {
      if (self) self->MoveToShop(static_cast<int>(i));
    });
  }
  if (Button* compound = btnCompound.Get()) compound->onClick.AddListener([self] {
    if (self) self->CompoundRedPackage();
  });
  if (Button* close = btnClose.Get()) close->onClick.AddListener([self] {
    if (self) self->HidePanel();
  });
}

// The wait time and the action are ignored: the panel opens at once and the action is not called.
void ActivityMgr::Show(float, std::function<void()>) {
  MiniGameBase::Show(0, {});
  RefreshUI();
  isPlaying = true;
  SetActive(activityContent, true);
}

void ActivityMgr::Hide(float, std::function<void()>) { HidePanel(); }

void ActivityMgr::HidePanel() {
  MiniGameBase::Hide(0, {});
  isPlaying = false;
  SetActive(activityContent, false);
}

void ActivityMgr::RefreshUI() {
  bool allWon = true;
  for (size_t i = 0; i < btnShopList.size() && i < miniGameList.size(); ++i) {
    Button* button = btnShopList[i].Get();
    MiniGameController* game = miniGameList[i].Get();
    // A slot lacking its button or its game is passed over and does not hold back the reward. With
    // three buttons and two games, the third button is left as it is.
    if (!button || !game) continue;
    if (game->gameSucceed) {
      if (Image* image = button->GetComponent<Image>()) image->color = {1, 1, 1, 1};
    } else {
      allWon = false;
    }
    if (Transform* mark = button->transform().GetChild(1)) mark->gameObject()->SetActive(!game->gameSucceed);
  }
  // isOver changes only here, so a win counts for the collect button from the next refresh on.
  isOver = allWon;
  if (Image* image = btnCompound ? btnCompound->GetComponent<Image>() : nullptr) image->sprite = compoundSprites[isOver ? 1 : 0];
}

void ActivityMgr::MoveToShop(int shopIndex) {
  // Checked before hiding, so a button without a game slot leaves the panel open.
  if (shopIndex < 0 || static_cast<size_t>(shopIndex) >= miniGameList.size()) return;
  HidePanel();
  MiniGameController* game = miniGameList[static_cast<size_t>(shopIndex)].Get();
  if (game && beginNavigation) beginNavigation(*game->gameObject(), game->gameObject()->name());
}

void ActivityMgr::CompoundRedPackage() {
  // One entry per scene: scene 12 uses "activityState12". The stored value is loaded into
  // activityState even when the reward cannot be opened yet.
  const std::string key = kActivityStateKey + std::to_string(sceneId);
  IntStore& prefs = World::Get().prefs();
  activityState = prefs.GetInt(key);
  if (!isOver) return;
  SetActive(redPackageText, false);
  UIPanelMgr* panels = UIPanelMgr::Instance();
  if (auto* packet = panels ? dynamic_cast<UIRedPackagePanel*>(panels->m_UIRedPackagePanel.Get()) : nullptr) {
    packet->Show(sceneId, couponIdList);
  }
  activityState = 1;
  prefs.SetInt(key, activityState);
}

void ActivityMgr::SetCurrentGameState() {
  MiniGameController* game = currentMiniGameController.Get();
  if (!game) return;
  game->gameSucceed = true;
  // The prop's parent is switched off, not just the prop, so everything beside it under that
  // parent disappears too.
  if (Transform* root = game->transform().parent()) root->gameObject()->SetActive(false);
}

}  // namespace pel
