/*
 * Turns pointer positions into a value, and the value into anchors for the fill and handle.
 * Changes pass through Set, which clamps, stores, redraws and then notifies; the range setters use
 * it too, so a tighter range pulls the value in. Direction comes down to axis, which picks x or y,
 * and reversed, which flips the fraction both when drawing and when reading the pointer.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"
#include "engine/ui/RelativePath.h"

namespace pel {

RectTransform* Slider::fillRect() const { return FindRelative<RectTransform>(*gameObject(), fillRectPath); }

RectTransform* Slider::handleRect() const { return FindRelative<RectTransform>(*gameObject(), handleRectPath); }

int Slider::axis() const {
  return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
}

bool Slider::reversed() const {
  return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

float Slider::normalizedValue() const { return max_ == min_ ? 0 : (value_ - min_) / (max_ - min_); }

float Slider::Clamp(float value) const {
  // NaN is replaced first because clamp would let it through. Rounding comes before clamping, so
  // the range wins: with a maximum of 2.5, 2.7 rounds to 3 and ends at 2.5.
  if (std::isnan(value)) value = min_;
  if (wholeNumbers_) value = std::round(value);
  return std::clamp(value, std::min(min_, max_), std::max(min_, max_));
}

void Slider::SetMinValue(float min) {
  min_ = min;
  Set(value_, true);
  // Set returns early when the value still fits, yet its fraction may have changed: 5 is at 0.5 in
  // 0 to 10, but at 0.75 in -10 to 10.
  ShowValue();
}

void Slider::SetMaxValue(float max) {
  max_ = max;
  Set(value_, true);
  ShowValue();
}

void Slider::SetWholeNumbers(bool whole) {
  wholeNumbers_ = whole;
  Set(value_, true);
}

void Slider::SetValue(float value) { Set(value, true); }

void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

void Slider::SetNormalizedValue(float fraction) { SetValue(Lerp(min_, max_, fraction)); }

void Slider::Set(float value, bool notify) {
  value = Clamp(value);
  if (value == value_) return;
  value_ = value;
  ShowValue();
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::ShowValue() {
  // RightToLeft at 0.3 gives 0.7 here: the fill spans 0.7 to 1 and the handle sits at 0.7.
  float at = reversed() ? 1 - normalizedValue() : normalizedValue();
  int i = axis();
  if (RectTransform* fill = fillRect()) {
    fill->anchorMin = {0, 0};
    fill->anchorMax = {1, 1};
    (reversed() ? fill->anchorMin : fill->anchorMax)[i] = at;
  }
  if (RectTransform* handle = handleRect()) {
    handle->anchorMin = {0, 0};
    handle->anchorMax = {1, 1};
    handle->anchorMin[i] = handle->anchorMax[i] = at;
  }
}

void Slider::SetFromPointer(Vec2 screenPoint) {
  // The handle and fill move inside their parents, so that is the track the pointer maps onto.
  const RectTransform* parts = handleRect() ? handleRect() : fillRect();
  const RectTransform* track = parts && parts->parentRect() ? parts->parentRect() : GetComponent<RectTransform>();
  if (!track) return;
  Rect area = track->worldRect();
  int i = axis();
  if (area.size()[i] <= 0) return;
  // On a track 200 pixels wide starting at 100, a press at 150 gives 0.25, which the next line
  // makes 0.75 when reversed.
  float fraction = Clamp01((screenPoint[i] - area.min()[i]) / area.size()[i]);
  SetNormalizedValue(reversed() ? 1 - fraction : fraction);
}

void Slider::OnEnable() { ShowValue(); }

void Slider::Start() { ShowValue(); }

void Slider::OnPointerDown(const PointerEventData& event) {
  if (IsInteractable()) SetFromPointer(event.position);
}

void Slider::OnDrag(const PointerEventData& event) {
  if (IsInteractable()) SetFromPointer(event.position);
}

}  // namespace pel
