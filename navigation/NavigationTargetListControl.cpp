/*
 * Rebuilds the destination list from the registry: old buttons are destroyed, then each live
 * target with an IsNavigationTarget component gets a clone of the template, and finally the
 * rectangles are sized from the resulting count. m_Buttons holds what was made, so the next call
 * can remove it.
 */
#include "navigation/NavigationTargetListControl.h"

#include <algorithm>

#include "engine/ui/ScrollRect.h"
#include "navigation/IsNavigationTarget.h"
#include "navigation/NavigationTargetListButton.h"
#include "navigation/NavigationTargets.h"

namespace pel {

void NavigationTargetListControl::GenerateButtons(const std::shared_ptr<Texture>&) {
  for (const Ref<NavigationTargetListButton>& made : m_Buttons) {
    if (made) GameObject::Destroy(made->gameObject());
  }
  m_Buttons.clear();
  RectTransform* content = m_ContentParent.Get();
  // Checked after the clean-up, so a missing template or content leaves an empty list and the old
  // size.
  if (!m_ButtonTemplate || !content) return;
  for (auto& [category, list] : NavigationTargets::NavigationTargetsDict()) {
    for (const Ref<GameObject>& ref : list) {
      GameObject* target = ref.Get();
      const auto* marker = target ? target->GetComponent<IsNavigationTarget>() : nullptr;
      if (!marker) continue;
      if (Transform* shown = target->transform().GetChild(0)) shown->gameObject()->SetActive(true);
      GameObject* made = GameObject::Instantiate(*m_ButtonTemplate, &content->transform());
      auto* button = made->GetComponent<NavigationTargetListButton>();
      if (!button) button = made->AddComponent<NavigationTargetListButton>();
      m_Buttons.emplace_back(button);
      made->SetActive(true);
      made->SetName("button " + marker->propName);
      button->SetText(marker->propName);
      button->SetTarget(target);
    }
  }
  const auto* size = m_ButtonTemplate->GetComponent<RectTransform>();
  const Vec2 button = size ? size->sizeDelta : Vec2(0);
  // The limit is raised to 0 before the cast, as a negative one would become a huge size_t. Six
  // buttons 100 high under a limit of 4 give 4 * 100 + 30 * 4 - 30 = 490.
  const float n = static_cast<float>(std::min<size_t>(m_Buttons.size(), static_cast<size_t>(std::max(m_MaxButtonsOnScreen, 0))));
  // Without buttons the gap term would make the height negative.
  const Vec2 listSize(button.x + kSideMargin, std::max(0.0f, button.y * n + kGap * n - kGap));
  if (auto* own = GetComponent<RectTransform>()) own->sizeDelta = listSize;
  content->sizeDelta = listSize;
  if (auto* scroll = GetComponent<ScrollRect>()) scroll->SetNormalizedPosition({0, 1});
}

}  // namespace pel
