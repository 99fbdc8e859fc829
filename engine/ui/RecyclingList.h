#pragma once
// A vertical list of rows over a scroll view that makes only the rows in view: rows leaving the
// viewport go back to a pool and are handed out again for rows coming into it. A data source
// answers the number of rows, each row's height and the row view for a row.
#include <map>
#include <vector>

#include "engine/core/GameObject.h"

namespace pel {

class RecyclingList;
class RectTransform;
class ScrollRect;

class RecyclingListSource {
 public:
  virtual ~RecyclingListSource() = default;
  virtual int GetNumberOfCells(RecyclingList& list) = 0;
  virtual float GetCellViewSize(RecyclingList& list, int dataIndex) = 0;
  /// The row view for row `dataIndex`, taken from `list.GetCellView`; `cellIndex` counts the
  /// views handed out since the last reload.
  virtual GameObject* GetCellView(RecyclingList& list, int dataIndex, int cellIndex) = 0;
};

/// Sits beside the ScrollRect whose content rectangle holds the rows.
class RecyclingList : public Behaviour<RecyclingList> {
 public:
  /// The data source; empty until set. Setting it reloads the list.
  void SetDelegate(RecyclingListSource* source);
  RecyclingListSource* Delegate() const { return source_; }

  /// A pooled view made from `cellTemplate` (or a new copy of it), active, under the content.
  GameObject* GetCellView(const GameObject& cellTemplate);
  /// Every row back to the pool and no data source.
  void ClearAll();
  /// Asks the data source again for the rows and their heights, and remakes the rows in view.
  void ReloadData();
  /// Asks the data source again for the row views now in view, in place.
  void RefreshActiveCellViews();

  /// Rows in view, by row index.
  const std::map<int, Ref<GameObject>>& activeCellViews() const { return active_; }
  int numberOfCells() const { return static_cast<int>(offsets_.size()); }

  /// Follows scrolling.
  void LateUpdate() override;
  std::shared_ptr<Component> Clone() const override;

 private:
  RectTransform* Content() const;
  void ShowVisible(bool refreshAll);
  void Recycle(GameObject& view);
  void Place(GameObject& view, int row);

  RecyclingListSource* source_ = nullptr;
  std::vector<float> offsets_;
  std::vector<float> sizes_;
  std::map<int, Ref<GameObject>> active_;
  std::vector<Ref<GameObject>> pool_;
  int handedOut_ = 0;
  float lastScroll_ = -1;
};

}  // namespace pel
