/*
 * Keeps views for the rows that overlap the viewport and reuses the views of rows that leave it.
 * ReloadData turns the source's row sizes into running offsets, and ShowVisible compares those
 * with the scroll position, recycling views before it asks the source for more. The source is
 * expected to take its views from GetCellView, which draws on the pool that Recycle fills.
 * LateUpdate repeats the pass when the content has moved since the last one.
 */
#include "engine/ui/RecyclingList.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace pel {

// The copy starts with no source, rows or pool, so it shares no views with this list.
std::shared_ptr<Component> RecyclingList::Clone() const { return std::make_shared<RecyclingList>(); }

RectTransform* RecyclingList::Content() const {
  const ScrollRect* scroll = GetComponent<ScrollRect>();
  return scroll ? scroll->content() : nullptr;
}

void RecyclingList::SetDelegate(RecyclingListSource* source) {
  // Not owned: the source must stay alive until it is replaced or ClearAll drops it.
  source_ = source;
  ReloadData();
}

// Takes the view recycled last; the template is copied when the pool yields none. References that
// resolve to null are dropped on the way.
GameObject* RecyclingList::GetCellView(const GameObject& cellTemplate) {
  RectTransform* content = Content();
  while (!pool_.empty()) {
    GameObject* view = pool_.back().Get();
    pool_.pop_back();
    if (view) {
      view->SetActive(true);
      return view;
    }
  }
  GameObject* view = GameObject::Instantiate(cellTemplate, content ? &content->transform() : &transform());
  view->SetActive(true);
  return view;
}

void RecyclingList::Recycle(GameObject& view) {
  view.SetActive(false);
  pool_.emplace_back(&view);
}

void RecyclingList::ClearAll() {
  for (auto& [row, ref] : active_) {
    if (GameObject* view = ref.Get()) Recycle(*view);
  }
  active_.clear();
  offsets_.clear();
  sizes_.clear();
  source_ = nullptr;
  handedOut_ = 0;
}

void RecyclingList::ReloadData() {
  for (auto& [row, ref] : active_) {
    if (GameObject* view = ref.Get()) Recycle(*view);
  }
  active_.clear();
  offsets_.clear();
  sizes_.clear();
  handedOut_ = 0;
  float total = 0;
  const int rows = source_ ? std::max(0, source_->GetNumberOfCells(*this)) : 0;
  for (int row = 0; row < rows; ++row) {
    const float size = std::max(0.0f, source_->GetCellViewSize(*this, row));
    offsets_.push_back(total);
    sizes_.push_back(size);
    total += size;
  }
  const ScrollRect* scroll = GetComponent<ScrollRect>();
  const RectTransform* viewport = scroll ? scroll->viewport() : nullptr;
  if (RectTransform* content = Content()) {
    content->sizeDelta.y = total;
    // The furthest scroll: 500 units of rows in a 200-unit viewport leave 300, so a position of
    // 400 comes back to 300.
    const float room = viewport ? std::max(0.0f, total - viewport->rect().height) : 0.0f;
    content->anchoredPosition.y = std::clamp(content->anchoredPosition.y, 0.0f, room);
  }
  ShowVisible(false);
}

void RecyclingList::RefreshActiveCellViews() { ShowVisible(true); }

void RecyclingList::LateUpdate() {
  const RectTransform* content = Content();
  if (content && content->anchoredPosition.y != lastScroll_) ShowVisible(false);
}

void RecyclingList::ShowVisible(bool refreshAll) {
  RectTransform* content = Content();
  const ScrollRect* scroll = GetComponent<ScrollRect>();
  const RectTransform* viewport = scroll ? scroll->viewport() : nullptr;
  if (!content || !viewport) return;
  const float top = std::max(0.0f, content->anchoredPosition.y);
  const float bottom = top + viewport->rect().height;
  lastScroll_ = content->anchoredPosition.y;
  for (auto it = active_.begin(); it != active_.end();) {
    const int row = it->first;
    GameObject* view = it->second.Get();
    // With 50-unit rows, a 100-unit viewport and a scroll of 60, the span is 60 to 160: row 0 ends
    // at 50 and is out, rows 1 to 3 are in.
    const bool inView = row < numberOfCells() && offsets_[row] < bottom && offsets_[row] + sizes_[row] > top;
    if (view && inView && !refreshAll) {
      ++it;
      continue;
    }
    // Recycled before the loop below asks for views, so a refresh can reuse the same objects.
    if (view) Recycle(*view);
    it = active_.erase(it);
  }
  if (!source_) return;
  for (int row = 0; row < numberOfCells(); ++row) {
    if (offsets_[row] >= bottom || offsets_[row] + sizes_[row] <= top || active_.count(row)) continue;
    GameObject* view = source_->GetCellView(*this, row, handedOut_++);
    // A row without a view stays out of active_ and is asked for again on the next pass.
    if (!view) continue;
    Place(*view, row);
    active_[row] = Ref<GameObject>(view);
  }
}

void RecyclingList::Place(GameObject& view, int row) {
  auto* rect = view.GetComponent<RectTransform>();
  if (!rect) return;
  rect->anchorMin = {0, 1};
  rect->anchorMax = {1, 1};
  rect->pivot = {0.5f, 1};
  // Offsets count down from the content's top while y grows upwards, so row 2 of 50-unit rows sits
  // at -100.
  rect->anchoredPosition = {0, -offsets_[static_cast<size_t>(row)]};
  rect->sizeDelta.y = sizes_[static_cast<size_t>(row)];
}

}  // namespace pel
