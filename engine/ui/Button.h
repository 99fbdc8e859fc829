#pragma once
// A button: a click on it calls its listeners while it is interactable.
#include <memory>

#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace pel {

class Button : public Selectable, public IPointerClickHandler {
 public:
  UIEvent<> onClick;

  /// Calls the onClick listeners, as a click does; nothing while not interactable.
  void Press();

  void OnPointerClick(const PointerEventData& event) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Button>(*this); }
};

}  // namespace pel
