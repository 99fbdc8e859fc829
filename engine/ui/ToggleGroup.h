#pragma once
// Makes the toggles that name it exclusive: switching one on switches the others off.
#include <vector>

#include "engine/core/Component.h"

namespace pel {

class Toggle;

class ToggleGroup : public Behaviour<ToggleGroup> {
 public:
  /// Whether the last toggle that is on may be switched off, leaving none on.
  bool allowSwitchOff = false;

  /// The live toggles of the scene that belong to this group, in scene order.
  std::vector<Toggle*> Toggles() const;
  /// True when one of them other than `except` is on.
  bool AnyTogglesOn(const Toggle* except = nullptr) const;
};

}  // namespace pel
