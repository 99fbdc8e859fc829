/*
 * Builds a panel of destination buttons from the registered navigation targets and passes a chosen
 * target to PathMgr. Init has to run first, since it finds the template, the list content and the
 * buttons that the other methods use. Showing the panel creates the target buttons, which are then
 * kept in m_Buttons until DestroyButtons empties it.
 */
#include "navigation/UINavigation.h"

#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "navigation/IsNavigationTarget.h"
#include "navigation/NavigationTargetListButton.h"
#include "navigation/NavigationTargets.h"
#include "navigation/PathMgr.h"
#include "ui/UIChildren.h"

namespace pel {
namespace {

constexpr float kHeightPerScreen = 0.3296146f;

void SetActive(GameObject* object, bool on) {
  if (object) object->SetActive(on);
}

}  // namespace

std::string UINavigation::Label(const std::string& propName) {
  // Searching from the end makes "a_b_c" give "c"; a name that ends in "_" gives an empty label.
  const size_t cut = propName.rfind('_');
  return cut == std::string::npos ? propName : propName.substr(cut + 1);
}

void UINavigation::Init() {
  Transform* shape = FindDescendant(transform(), "NavigationTargetButton");
  m_ButtonTemplate = Ref<GameObject>(shape ? shape->gameObject() : nullptr);
  Transform* panel = FindDescendant(transform(), "NavigationPanel");
  navigationPanel = Ref<GameObject>(panel ? panel->gameObject() : nullptr);
  ScrollRect* scroll = panel ? FindInDescendants<ScrollRect>(*panel, "Scroll View") : nullptr;
  connentRoot = Ref<RectTransform>(scroll ? scroll->content() : nullptr);
  m_BtnBack = Ref<Button>(panel ? FindInDescendants<Button>(*panel, "BtnBack") : nullptr);
  btnStopNavigation = Ref<Button>(FindInDescendants<Button>(transform(), "StopNavigationButton"));
  // Missing parts are reported here once; GenerateNavigationTargetButton later returns quietly
  // without them.
  if (!m_ButtonTemplate || !connentRoot) Debug::LogError("UINavigation: no button template or list; no buttons are made");
  Ref<UINavigation> self(this);
  // The listener ids are stored because OnDestroy needs them to detach from buttons that may
  // outlive this component.
  if (Button* back = m_BtnBack.Get()) backListener_ = back->onClick.AddListener([self] {
    if (self) SetActive(self->navigationPanel.Get(), false);
  });
  if (Button* stop = btnStopNavigation.Get()) stopListener_ = stop->onClick.AddListener([self] {
    if (self) self->StopNavigation();
  });
}

void UINavigation::ShowNavigationPanel() {
  SetActive(navigationPanel.Get(), true);
  GenerateNavigationTargetButton();
}

// Hiding also ends the run, whereas the back button just closes the panel and lets the run
// continue.
void UINavigation::HideNavigationPanel() {
  StopNavigation();
  SetActive(navigationPanel.Get(), false);
}

void UINavigation::SetNavigationPanelState() {
  // Toggles the panel's own active flag, so the result does not depend on whether its parents are
  // active.
  if (GameObject* panel = navigationPanel.Get()) panel->SetActive(!panel->activeSelf());
}

void UINavigation::SetBtnNavigationState(bool state) {
  SetActive(m_BtnNavigation ? m_BtnNavigation->gameObject() : nullptr, state);
}

void UINavigation::GenerateNavigationTargetButton() {
  RectTransform* content = connentRoot.Get();
  GameObject* shape = m_ButtonTemplate.Get();
  // Existing buttons block a rebuild, so targets registered later appear after DestroyButtons and
  // another call. If no button was made, the next call tries again.
  if (!m_Buttons.empty() || !content || !shape) return;
  NavigationTargets::Dict& targets = NavigationTargets::NavigationTargetsDict();
  const int categories = static_cast<int>(targets.size());
  const float screen = static_cast<float>(World::Get().input().screenHeight());
  // The height grows by one step per 12 categories, using integer division: on a screen 1000 high,
  // 11 categories give 1 step, about 330, and 12 give 2 steps, about 659. It follows the
  // categories, not the number of buttons.
  content->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical,
                                     screen * kHeightPerScreen * static_cast<float>(categories / 12 + 1));
  for (auto& [category, list] : targets) {
    for (const Ref<GameObject>& entry : list) {
      GameObject* target = entry.Get();
      const auto* destination = target ? target->GetComponent<IsNavigationTarget>() : nullptr;
      // Entries whose object is gone or carries no IsNavigationTarget get no button.
      if (!destination) continue;
      const std::string label = Label(destination->propName);
      GameObject* made = GameObject::Instantiate(*shape, &content->transform());
      // The copy is switched on explicitly, so the template itself may stay inactive in the scene.
      made->SetActive(true);
      made->SetName("button " + label);
      auto* button = GetOrAddComponent<NavigationTargetListButton>(*made);
      button->SetText(label);
      button->SetIcon(destination->propIcon);
      button->SetTarget(target);
      m_Buttons.emplace_back(made);
    }
  }
}

// Without a stop button the run still starts, because the destination is set before the button is
// looked at.
void UINavigation::SetNavigationTarget(GameObject& target, const std::string& targetName) {
  navigationTarget = Ref<GameObject>(&target);
  if (PathMgr* manager = PathMgr::Instance()) manager->SetLinePathDestination(target);
  Button* stop = btnStopNavigation.Get();
  if (!stop) return;
  stop->gameObject()->SetActive(true);
  // Passing true includes inactive children in the search, so a hidden label is found as well.
  if (Text* text = stop->gameObject()->GetComponentInChildren<Text>(true)) text->text = targetName;
}

void UINavigation::StopNavigation() {
  if (PathMgr* manager = PathMgr::Instance()) manager->StopNavigation();
  SetActive(btnStopNavigation ? btnStopNavigation->gameObject() : nullptr, false);
}

void UINavigation::DestroyButtons() {
  for (const Ref<GameObject>& button : m_Buttons) {
    if (GameObject* made = button.Get()) GameObject::Destroy(made);
  }
  // Emptying the list is what lets GenerateNavigationTargetButton build again.
  m_Buttons.clear();
}

void UINavigation::ScrollToTop() {
  // A vertical position of 1 is the top of the content and 0 the bottom.
  if (ScrollRect* scroll = gameObject()->GetComponentInChildren<ScrollRect>(true)) scroll->SetNormalizedPosition({0, 1});
}

void UINavigation::OnDestroy() {
  if (Button* back = m_BtnBack.Get()) back->onClick.RemoveListener(backListener_);
  if (Button* stop = btnStopNavigation.Get()) stop->onClick.RemoveListener(stopListener_);
}

}  // namespace pel
