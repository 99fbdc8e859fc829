#pragma once
// One row of the content list: its CellItems, in child order, show the row's entries.
#include <vector>

#include "core/ItemData.h"
#include "engine/core/GameObject.h"

namespace pel {

class CellItem;

class CellView : public Behaviour<CellView> {
 public:
  /// Each item gets the entry at its position, or none when the row has fewer.
  void SetData(const std::vector<const ItemData*>& data, int dataIndex);
  const std::vector<Ref<CellItem>>& Items();
  /// A copy finds its own items.
  std::shared_ptr<Component> Clone() const override { return std::make_shared<CellView>(); }

 private:
  std::vector<Ref<CellItem>> _Items;
  bool found_ = false;
};

}  // namespace pel
