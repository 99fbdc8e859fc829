#pragma once
// A slider: a value kept within [minValue, maxValue], shown by a fill and a handle and set by
// pressing or dragging along it while it is interactable.
#include <memory>
#include <string>

#include "engine/math/Math.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace pel {

class RectTransform;

/// The direction in which the value grows.
enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public IPointerDownHandler, public IDragHandler {
 public:
  /// Called with the new value after every change.
  UIEvent<float> onValueChanged;
  SliderDirection direction = SliderDirection::LeftToRight;
  /// Path from this object to the fill rectangle, whose anchors span from the start to the
  /// value (RelativePath.h); empty: none.
  std::string fillRectPath;
  /// Path to the handle rectangle, whose anchors sit at the value; empty: none.
  std::string handleRectPath;

  // The settings and value, changed only through the setters below so the value stays in range.
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return wholeNumbers_; }
  float value() const { return value_; }
  /// The value as a fraction of the range, 0 to 1 (0 for an empty range).
  float normalizedValue() const;

  /// The range ends; the value is kept inside (a reversed range counts from max to min).
  void SetMinValue(float min);
  void SetMaxValue(float max);
  /// Rounds the value to whole numbers (where the range allows).
  void SetWholeNumbers(bool whole);
  /// Sets the value kept within the range (NaN counts as the minimum); a change calls onValueChanged.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  void SetNormalizedValue(float fraction);

  /// The parts the paths name; null where a path is empty or leads nowhere.
  RectTransform* fillRect() const;
  RectTransform* handleRect() const;

  // Both show the value, so parts named right after AddComponent are shown from the first frame.
  void OnEnable() override;
  void Start() override;
  // The engine's hook for presses on 3D colliders shares the name; both stay callable.
  void OnPointerDown(const PointerEventData& event) override;
  void OnDrag(const PointerEventData& event) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Slider>(*this); }

 private:
  float Clamp(float value) const;
  void Set(float value, bool notify);
  void ShowValue();
  void SetFromPointer(Vec2 screenPoint);
  int axis() const;
  bool reversed() const;

  float min_ = 0;
  float max_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
};

}  // namespace pel
