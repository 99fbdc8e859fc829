#pragma once
// The content list's data source: the shown list (`m_itemList`) in rows of ITEMS_PER_ROW
// entries, each row a CellView made from the authored template.
#include <vector>

#include "core/ItemData.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RecyclingList.h"

namespace pel {

class ScrollerControl : public Behaviour<ScrollerControl>, public RecyclingListSource {
 public:
  static constexpr float kRowHeight = 340;

  /// At least 1.
  int ITEMS_PER_ROW = 2;
  Ref<RecyclingList> scroller;
  Ref<GameObject> cellViewTemplate;

  static std::vector<ItemData>& DataList();

  int GetNumberOfCells(RecyclingList& list) override;
  float GetCellViewSize(RecyclingList& list, int dataIndex) override;
  GameObject* GetCellView(RecyclingList& list, int rowIndex, int cellIndex) override;
  /// A full reload.
  void RefreshList();
  /// The visible rows again in place (a full reload without a data source).
  void RefreshList1();

  void OnEnable() override { RefreshList(); }
  std::shared_ptr<Component> Clone() const override { return std::make_shared<ScrollerControl>(); }

 private:
  int PerRow() const { return ITEMS_PER_ROW < 1 ? 1 : ITEMS_PER_ROW; }
};

}  // namespace pel
