#pragma once
// A toggle: a click flips it while it is interactable. Its check mark graphic is enabled
// exactly while it is on.
#include <memory>
#include <string>

#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace pel {

class Graphic;
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  /// Called with the new state after every change.
  UIEvent<bool> onValueChanged;
  /// Path from this object to the check mark graphic (RelativePath.h); empty: none.
  std::string graphicPath;
  /// Path from this object to its ToggleGroup; empty: none.
  std::string groupPath;

  bool isOn() const { return isOn_; }
  /// Switches the toggle and calls onValueChanged when that changes it. Switching on first
  /// switches the group's other toggles off; the group's last toggle that is on stays on unless
  /// the group allows switching off.
  void SetIsOn(bool on);
  /// The same without calling any listener (of this toggle or the group's others).
  void SetIsOnWithoutNotify(bool on);

  /// The parts the paths name; null where a path is empty or leads nowhere.
  Graphic* graphic() const;
  ToggleGroup* group() const;

  // Both show the state, so parts named right after AddComponent are shown from the first frame.
  void OnEnable() override;
  void Start() override;
  void OnPointerClick(const PointerEventData& event) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Toggle>(*this); }

 private:
  void Set(bool on, bool notify);
  void ShowGraphic();
  bool isOn_ = false;
};

}  // namespace pel
