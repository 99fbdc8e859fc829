#pragma once
// The list of destinations: one button per registered target, by category in registration
// order, the list sized for at most four buttons on screen.
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace pel {

class NavigationTargetListButton;

class NavigationTargetListControl : public Behaviour<NavigationTargetListControl> {
 public:
  /// Space between buttons and beside them (layout units).
  static constexpr float kGap = 30;
  static constexpr float kSideMargin = 50;

  /// Template of a button (a NavigationTargetListButton with a rectangle).
  std::shared_ptr<GameObject> m_ButtonTemplate;
  /// The list's content rectangle.
  Ref<RectTransform> m_ContentParent;
  int m_MaxButtonsOnScreen = 4;
  std::vector<Ref<NavigationTargetListButton>> m_Buttons;

  /// Makes the buttons afresh (the texture is not used) and sizes the list.
  void GenerateButtons(const std::shared_ptr<Texture>& tex = nullptr);
};

}  // namespace pel
