/*
 * Remembers the shop in view and brings its record to the store panel's card. FoundStore takes the
 * record from storeInfoDic or asks the backend, and either way ShowCard decides whether the card
 * may open. currentStore joins the two halves of a query: it is set before asking and compared
 * when the answer arrives, so StoreLost calls off a pending card by clearing it.
 */
#include "ui/StoreMgr.h"

#include <charconv>

#include "backend/NetWorkManager.h"
#include "engine/core/Debug.h"
#include "minigames/ActivityMgr.h"
#include "props/StoreController.h"
#include "ui/UIMgr.h"
#include "ui/UIPanelMgr.h"
#include "ui/UIStore.h"

namespace pel {
namespace {

Ref<StoreMgr>& InstanceSlot() {
  static Ref<StoreMgr> instance;
  return instance;
}

UIStore* StorePanel() {
  UIPanelMgr* panels = UIMgr::Instance() ? UIPanelMgr::Instance() : nullptr;
  return panels ? dynamic_cast<UIStore*>(panels->m_UIStorePanel.Get()) : nullptr;
}

/// A mini-game, the activity panel or the red packet panel is up.
bool GamePanelOpen() {
  if (ActivityMgr* activity = ActivityMgr::Instance(); activity && activity->isPlaying) return true;
  UIPanelMgr* panels = UIMgr::Instance() ? UIPanelMgr::Instance() : nullptr;
  if (!panels) return false;
  for (const Ref<UIPanelBase>* slot : {&panels->m_RedPackageGamePanel, &panels->m_PuzzleGamePanel, &panels->m_KnifeGamePanel}) {
    if (auto* game = dynamic_cast<MiniGameBase*>(slot->Get()); game && game->IsOpen()) return true;
  }
  const UIPanelBase* packet = panels->m_UIRedPackagePanel.Get();
  return packet && packet->m_visible;
}

// The whole text must be a number that fits an int: "12" gives 12, while "12a" stops at the letter
// and is refused, as are an empty text and an overflowing one.
bool ParseId(const std::string& text, int& id) {
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, id);
  return error == std::errc() && at == end && !text.empty();
}

}  // namespace

StoreMgr* StoreMgr::Instance() { return InstanceSlot().Get(); }

void StoreMgr::Awake() { InstanceSlot() = Ref<StoreMgr>(this); }

void StoreMgr::OnDestroy() {
  if (InstanceSlot().Get() == this) InstanceSlot().Reset();
}

void StoreMgr::FoundStore(GameObject& shop) {
  StoreController* store = shop.GetComponent<StoreController>();
  if (!store) {
    Debug::LogError("StoreMgr: the shop " + shop.name() + " has no StoreController");
    return;
  }
  FoundStore(*store);
}

void StoreMgr::FoundStore(StoreController& store) {
  currentStore = Ref<StoreController>(&store);
  if (auto known = storeInfoDic.find(store.storeId); known != storeInfoDic.end()) {
    ShowCard(known->second);
    return;
  }
  Ref<StoreMgr> self(this);
  // Tested for null again in the answer: with the shop object gone and currentStore cleared, both
  // would be null and compare equal.
  Ref<StoreController> shop(&store);
  const int asked = store.storeId;
  NetWorkManager::Instance()->QueryStoreInfo(asked, [self, shop, asked](const std::optional<StoreInfo>& info) {
    if (!self) return;
    int id = 0;
    if (!info || !ParseId(info->storeId, id)) {
      Debug::LogError("StoreMgr: no usable record for store " + std::to_string(asked));
      return;
    }
    self->storeInfoDic.emplace(id, *info);
    // A late answer must not open the card of a shop the user has turned away from.
    if (shop && self->currentStore.Get() == shop.Get()) self->ShowCard(*info);
  });
}

void StoreMgr::StoreLost() {
  if (StoreMgr* stores = Instance()) stores->currentStore.Reset();
  if (UIStore* panel = StorePanel()) panel->ShowOrHideShopH5Panel(false, nullptr);
}

// While a game panel is open the card is dropped, not queued; currentStore stays set, and a later
// FoundStore can show the record from the cache.
void StoreMgr::ShowCard(const StoreInfo& info) {
  // The card's show would close the game being played.
  if (GamePanelOpen()) return;
  if (UIStore* panel = StorePanel()) panel->ShowOrHideShopH5Panel(true, &info);
}

}  // namespace pel
