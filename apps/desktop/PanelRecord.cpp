/*
 * Polls the store card and the drawing panel through the panel manager and keeps what is new since
 * the last look. AfterFrame tells the timeline of a new card or screenshot at once and gathers
 * them in order; AddTo later turns the gathered lists into JSON. Comment counts go only to the
 * report, since they can still grow while a card is up.
 */
#include "apps/desktop/PanelRecord.h"

#include <algorithm>

#include "apps/desktop/RunFolder.h"
#include "apps/desktop/Timeline.h"
#include "ui/UIDrawLinePanel.h"
#include "ui/UIPanelMgr.h"
#include "ui/UIStore.h"
#include "ui/UIStoreInfo.h"
#include "ui/WordGenerator.h"

namespace pel::desktop {
namespace {

// Counts the direct children that are switched on; a missing or hidden generator counts as 0.
int Flying(const WordGenerator* words) {
  if (!words || !words->gameObject()->activeInHierarchy()) return 0;
  int flying = 0;
  const Transform& t = words->transform();
  for (int i = 0; i < t.childCount(); ++i) flying += t.GetChild(i)->gameObject()->activeSelf() ? 1 : 0;
  return flying;
}

}  // namespace

void PanelRecord::AfterFrame() {
  UIPanelMgr* panels = UIPanelMgr::Instance();
  if (!panels) return;
  if (auto* store = dynamic_cast<UIStore*>(panels->m_UIStorePanel.Get())) {
    const UIStoreInfo* card = store->m_uiStoreInfo.Get();
    const bool up = card && card->m_isShow && store->m_storeInfo;
    // A card is new when it has just come up or its store differs: one store shown, hidden and
    // shown again makes two entries, shown without a break just one.
    if (up && (!cardUp_ || stores_.empty() || stores_.back().storeId != store->m_storeInfo->storeId)) {
      stores_.push_back({store->m_storeInfo->storeId, store->m_storeInfo->storeName, 0});
      timeline_.Add("store card: " + store->m_storeInfo->storeName + " (store " + store->m_storeInfo->storeId + ")");
    }
    // While a card is up the last entry is its own, so back() is valid, and the maximum keeps the
    // peak: counts of 3, 5 and 2 leave 5.
    if (up) stores_.back().comments = std::max(stores_.back().comments, Flying(store->wordGenerator.Get()));
    cardUp_ = up;
  }
  if (auto* drawing = dynamic_cast<UIDrawLinePanel*>(panels->m_UIDrawLinePanel.Get())) {
    if (!drawing->path_Save.empty() && (screenshots_.empty() || screenshots_.back() != drawing->path_Save)) {
      screenshots_.push_back(drawing->path_Save);
      timeline_.Add("screenshot " + folder_.Relative(drawing->path_Save));
    }
  }
}

void PanelRecord::AddTo(JsonValue& report) const {
  JsonValue stores = JsonValue::MakeArray();
  for (const StoreShown& shown : stores_) {
    JsonValue entry = JsonValue::MakeObject();
    entry.Set("storeId", shown.storeId);
    entry.Set("storeName", shown.storeName);
    entry.Set("comments", shown.comments);
    stores.Push(std::move(entry));
  }
  report.Set("storesShown", std::move(stores));
  JsonValue shots = JsonValue::MakeArray();
  for (const std::string& path : screenshots_) shots.Push(folder_.Relative(path));
  report.Set("screenshots", std::move(shots));
}

}  // namespace pel::desktop
