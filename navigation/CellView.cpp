/*
 * Hands a row's entries to its cells by position; cells left over get null, so a reused row keeps
 * nothing old.
 */
#include "navigation/CellView.h"

#include "engine/core/Debug.h"
#include "navigation/CellItem.h"

namespace pel {

const std::vector<Ref<CellItem>>& CellView::Items() {
  // The search runs once, even when it finds nothing, so cells added later are not picked up.
  if (!found_) {
    found_ = true;
    for (CellItem* item : gameObject()->GetComponentsInChildren<CellItem>(true)) _Items.emplace_back(item);
  }
  return _Items;
}

void CellView::SetData(const std::vector<const ItemData*>& data, int dataIndex) {
  Debug::LogError("______dataIndex:" + std::to_string(dataIndex));
  const std::vector<Ref<CellItem>>& items = Items();
  for (size_t i = 0; i < items.size(); ++i) {
    if (CellItem* item = items[i].Get()) item->SetData(i < data.size() ? data[i] : nullptr);
  }
}

}  // namespace pel
