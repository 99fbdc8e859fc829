/*
 * Finds the record of a shop and has the store panel show it. A known id goes straight from
 * storeInfoDic to ShowCard; an unknown one goes through a backend query whose callback stores the
 * record and then calls ShowCard.
 */
#include "ui/StoreMgr.h"

#include <charconv>

#include "backend/NetWorkManager.h"
#include "engine/core/Debug.h"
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

// The whole text must be a number that fits an int: "12" gives 12, while "12a" and an empty text
// fail.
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
  // Set before any record is known, so it names this shop even when the query fails.
  currentStore = Ref<StoreController>(&store);
  if (auto known = storeInfoDic.find(store.storeId); known != storeInfoDic.end()) {
    ShowCard(known->second);
    return;
  }
  // The answer may come after the manager is destroyed, so the callback holds a Ref and tests it.
  Ref<StoreMgr> self(this);
  const int asked = store.storeId;
  NetWorkManager::Instance()->QueryStoreInfo(asked, [self, asked](const std::optional<StoreInfo>& info) {
    if (!self) return;
    int id = 0;
    if (!info || !ParseId(info->storeId, id)) {
      Debug::LogError("StoreMgr: no usable record for store " + std::to_string(asked));
      return;
    }
    // A shop found twice before the first answer is queried twice; emplace then keeps the earlier
    // record.
    self->storeInfoDic.emplace(id, *info);
    self->ShowCard(*info);
  });
}

void StoreMgr::StoreLost() {
  if (UIStore* panel = StorePanel()) panel->ShowOrHideShopH5Panel(false, nullptr);
}

void StoreMgr::ShowCard(const StoreInfo& info) {
  if (UIStore* panel = StorePanel()) panel->ShowOrHideShopH5Panel(true, &info);
}

}  // namespace pel
