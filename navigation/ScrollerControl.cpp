/*
 * Feeds the recycling list from the shared m_itemList, cutting it into rows of PerRow() entries.
 * Whoever rewrites that list must call RefreshList afterwards, since row counts and row contents
 * are both worked out from it on request.
 */
#include "navigation/ScrollerControl.h"

#include "core/GlobalDataTools.h"
#include "navigation/CellView.h"

namespace pel {

std::vector<ItemData>& ScrollerControl::DataList() { return GlobalDataTools::Instance().m_itemList; }

int ScrollerControl::GetNumberOfCells(RecyclingList&) {
  const int count = static_cast<int>(DataList().size());
  // Rounds up so that a partly filled last row counts: 5 entries at 2 per row give (5 + 1) / 2 = 3
  // rows.
  return count == 0 ? 0 : (count + PerRow() - 1) / PerRow();
}

float ScrollerControl::GetCellViewSize(RecyclingList&, int) { return kRowHeight; }

GameObject* ScrollerControl::GetCellView(RecyclingList& list, int rowIndex, int cellIndex) {
  const std::vector<ItemData>& items = DataList();
  // These pointers lead into m_itemList itself and hold only until that list is next changed.
  std::vector<const ItemData*> entries;
  for (int j = 0; j < PerRow(); ++j) {
    const size_t at = static_cast<size_t>(rowIndex) * static_cast<size_t>(PerRow()) + static_cast<size_t>(j);
    if (at >= items.size()) break;
    // An entry whose target object is gone leaves its row shorter; later entries do not move up.
    if (items[at].targetObj) entries.push_back(&items[at]);
  }
  GameObject* shape = cellViewTemplate.Get();
  if (!shape) return nullptr;
  GameObject* row = list.GetCellView(*shape);
  row->SetName("Cell " + std::to_string(cellIndex));
  CellView* view = row->GetComponent<CellView>();
  if (view) view->SetData(entries, rowIndex);
  return row;
}

void ScrollerControl::RefreshList() {
  RecyclingList* list = scroller.Get();
  if (!list) return;
  list->ClearAll();
  list->SetDelegate(this);
}

void ScrollerControl::RefreshList1() {
  RecyclingList* list = scroller.Get();
  if (!list) return;
  if (list->Delegate()) {
    list->RefreshActiveCellViews();
  } else {
    RefreshList();
  }
}

}  // namespace pel
