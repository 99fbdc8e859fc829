/*
 * Runs the content list and the on-screen side of a navigation run. Init finds the child objects
 * by name, wires their events and switches the All filter on; filters and search then rewrite the
 * shared m_itemList in GlobalDataTools and reload the scroller from it. Starting a run hides the
 * list, shows the stop button and hands the target to PathMgr. From then on Update steers the edge
 * arrows by the guide's position, until StopNavigation clears the state and ends whichever runs
 * are moving. Register routes the other panels' start and stop calls through here.
 */
#include "navigation/UIARContent.h"

#include <cmath>

#include "core/GlobalDataTools.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/ui/RecyclingList.h"
#include "navigation/CellItem.h"
#include "navigation/CellView.h"
#include "navigation/NavigationManager.h"
#include "navigation/PathMgr.h"
#include "navigation/ScrollerControl.h"
#include "ui/UIChildren.h"
#include "ui/UIPanelMgr.h"

namespace pel {
namespace {

void SetActive(GameObject* object, bool on) {
  if (object) object->SetActive(on);
}

// A null root counts as not found, so one missing parent logs an error for each part sought under
// it and yields empty references. The code that uses the parts tests them before use.
template <class T>
Ref<T> Part(Transform* root, const char* name) {
  T* found = root ? FindInDescendants<T>(*root, name) : nullptr;
  if (!found) Debug::LogError(std::string("UIARContent: no ") + name + "; its part of the panel is off");
  return Ref<T>(found);
}

Ref<Text> ChildText(Button* button, int index) {
  Transform* child = button ? button->transform().GetChild(index) : nullptr;
  Text* text = child ? child->gameObject()->GetComponent<Text>() : nullptr;
  if (button && !text) Debug::LogError("UIARContent: the stop button has no text as child " + std::to_string(index));
  return Ref<Text>(text);
}

/// A toggle's check mark: the first child of its first child.
void ShowCheckMark(Toggle* toggle, bool on) {
  Transform* first = toggle ? toggle->transform().GetChild(0) : nullptr;
  Transform* mark = first ? first->GetChild(0) : nullptr;
  SetActive(mark ? mark->gameObject() : nullptr, on);
}

void Append(std::vector<ItemData>& to, const std::vector<ItemData>& from) { to.insert(to.end(), from.begin(), from.end()); }

}  // namespace

void UIARContent::Register() {
  // The hooks look the panel up at each call instead of capturing it, so they can be set before it
  // exists.
  UIPanelBase::stopNavigation = [] {
    if (UIARContent* panel = Current()) {
      panel->StopNavigation();
    } else {
      PathMgr::StopMovingNavigation();
    }
  };
  UIPanelBase::beginNavigation = [](GameObject& target, const std::string& targetName) {
    if (UIARContent* panel = Current()) {
      panel->BeginNavigation(target, targetName);
    } else {
      PathMgr::BeginNavigation(target, targetName);
    }
  };
}

UIARContent* UIARContent::Current() {
  UIPanelMgr* panels = UIPanelMgr::Instance();
  // The cast gives null when the registered panel is of another type, and the hooks then fall back
  // to PathMgr.
  return panels ? dynamic_cast<UIARContent*>(panels->m_UIARContentPanel.Get()) : nullptr;
}

void UIARContent::Init() {
  UIPanelBase::Init();
  BindParts();
  Wire();
  // This comes after Wire so that the All handler is already attached when SetIsOn changes the
  // value; that handler draws the mark, fills the list and sets m_selectState.
  if (Toggle* all = m_toggleAll.Get()) {
    if (all->isOn()) {
      ShowCheckMark(all, true);
    } else {
      all->SetIsOn(true);
    }
  }
}

void UIARContent::BindParts() {
  Transform* panel = FindDescendant(transform(), "Panel");
  m_Panel = Ref<GameObject>(panel ? panel->gameObject() : nullptr);
  if (!panel) Debug::LogError("UIARContent: no Panel; the list is off");
  if (Transform* scroller = panel ? FindDescendant(*panel, "Scroller") : nullptr) {
    GameObject& object = *scroller->gameObject();
    auto* control = GetOrAddComponent<ScrollerControl>(object);
    control->scroller = Ref<RecyclingList>(GetOrAddComponent<RecyclingList>(object));
    if (Transform* shape = FindDescendant(*scroller, "CellView")) {
      GetOrAddComponent<CellView>(*shape->gameObject());
      // Each direct child of the template becomes one entry of a row, so the authored child count
      // limits how many entries a row has objects for.
      for (int i = 0; i < shape->childCount(); ++i) GetOrAddComponent<CellItem>(*shape->GetChild(i)->gameObject());
      control->cellViewTemplate = Ref<GameObject>(shape->gameObject());
    } else {
      Debug::LogError("UIARContent: no CellView under Scroller; the list stays empty");
    }
    scrollerControl = Ref<ScrollerControl>(control);
  } else if (panel) {
    Debug::LogError("UIARContent: no Scroller; the list is off");
  }
  m_inputField = Part<InputField>(panel, "InputField");
  m_BtnSearch = Part<Button>(m_inputField ? &m_inputField->transform() : nullptr, "BtnSearch");
  m_toggleAll = Part<Toggle>(panel, "ToggleAll");
  m_toggleTarget = Part<Toggle>(panel, "ToggleTarget");
  m_toggleARObj = Part<Toggle>(panel, "ToggleARObj");
  m_BtnBack = Part<Button>(panel, "BtnBack");
  // The search starts at this object and not at Panel, because the button has to stay visible
  // while Panel is switched off during a run.
  m_btnStopNavigation = Part<Button>(&transform(), "StopNavigationButton");
  m_stopNameText = ChildText(m_btnStopNavigation.Get(), 1);
  m_stopDistanceText = ChildText(m_btnStopNavigation.Get(), 2);
}

void UIARContent::Wire() {
  // The listeners keep a Ref and test it at each call, so an event that arrives without a live
  // panel does nothing.
  Ref<UIARContent> self(this);
  auto toggle = [self](Toggle* t, void (UIARContent::*handler)(bool)) {
    if (t) t->onValueChanged.AddListener([self, handler](bool on) {
      if (UIARContent* panel = self.Get()) (panel->*handler)(on);
    });
  };
  toggle(m_toggleAll.Get(), &UIARContent::OnToggleAllValueChange);
  toggle(m_toggleTarget.Get(), &UIARContent::OnToggleTargetValueChange);
  toggle(m_toggleARObj.Get(), &UIARContent::OnToggleARObjValueChange);
  auto button = [self](Button* b, void (UIARContent::*handler)()) {
    if (b) b->onClick.AddListener([self, handler] {
      if (UIARContent* panel = self.Get()) (panel->*handler)();
    });
  };
  button(m_BtnBack.Get(), &UIARContent::OnBtnBackClick);
  button(m_BtnSearch.Get(), &UIARContent::OnBtnSearchClick);
  button(m_btnStopNavigation.Get(), &UIARContent::StopNavigation);
}

// The caller's wait time is ignored in favour of kShowHideSeconds. The contents are switched on
// before the base class starts its wait.
void UIARContent::Show(float, std::function<void()> action) {
  ShowPanel();
  UIPanelBase::Show(kShowHideSeconds, std::move(action));
}

void UIARContent::Hide(float, std::function<void()> action) {
  // A panel that is not visible or is still in transition ignores the call, and `action` is then
  // not run. Otherwise the contents go off first and `action` follows.
  if (!m_visible || isMove) return;
  Ref<UIARContent> self(this);
  UIPanelBase::Hide(kShowHideSeconds, [self, action = std::move(action)] {
    if (UIARContent* panel = self.Get()) panel->HidePanel();
    if (action) action();
  });
}

void UIARContent::ShowPanel() {
  if (Image* background = GetComponent<Image>()) background->SetEnabled(true);
  SetNavigationPanelState(true);
  // With the All filter selected, showing the panel again empties the search field and rebuilds
  // the full list. Under the other filters the list stays as it was left.
  if (m_selectState == SelectState::all) OnToggleAllValueChange(true);
}

// Only the background and Panel go off. The object itself stays active, which keeps the stop
// button usable and Update running.
void UIARContent::HidePanel() {
  if (Image* background = GetComponent<Image>()) background->SetEnabled(false);
  SetNavigationPanelState(false);
}

void UIARContent::BeginNavigation(GameObject& target, const std::string& targetName) {
  selectItem = Ref<GameObject>(&target);
  BindPlayer();
  SetBtnStopNavigationState(true);
  SetBtnStopNavigationText(targetName);
  SetNavigationPanelState(true);
  // Read before Hide, which may change it. For a panel that was not shown, Hide returns at once,
  // so HidePanel has to switch off the Panel that was switched on just above.
  const bool shown = m_visible;
  Hide(0, {});
  if (!shown) HidePanel();
  if (PathMgr* manager = PathMgr::Instance()) manager->SetLinePathDestination(target);
  isNavigating = true;
}

void UIARContent::BindPlayer() {
  PathMgr* manager = PathMgr::Instance();
  m_camera = Ref<Camera>(manager ? manager->GetComponent<Camera>() : nullptr);
  Transform* player = manager ? &manager->transform() : nullptr;
  // With fewer than two children both references are cleared, so no arrow from an earlier binding
  // stays in use.
  const bool arrows = player && player->childCount() >= 2;
  m_arrowLeft = Ref<GameObject>(arrows ? player->GetChild(0)->gameObject() : nullptr);
  m_arrowRight = Ref<GameObject>(arrows ? player->GetChild(1)->gameObject() : nullptr);
  if (player && !arrows) Debug::LogError("UIARContent: the player has no arrows; none are shown");
}

void UIARContent::StopNavigation() {
  PathMgr* manager = PathMgr::Instance();
  NavigationManager* graph = NavigationManager::Existing();
  // Both conditions are read before anything changes. m_isMoving is still false during the guide's
  // entrance, so a press then returns early and leaves the button, the target and isNavigating
  // untouched, unless a graph run is active.
  const bool moving = manager && manager->m_isMoving;
  const bool overGraph = graph && graph->m_navigationState == NavigationState::Navigating;
  if (!moving && !overGraph) return;
  isNavigating = false;
  selectItem = nullptr;
  SetActive(m_arrowLeft.Get(), false);
  SetActive(m_arrowRight.Get(), false);
  SetBtnStopNavigationState(false);
  if (moving) manager->StopNavigation();
  if (overGraph) graph->StopNavigation();
}

void UIARContent::SetBtnStopNavigationState(bool visible) {
  if (visible && !gameObject()->activeSelf()) {
    // The stop button lives on this panel, which a run started elsewhere has not shown yet.
    gameObject()->SetActive(true);
    if (!m_visible) HidePanel();
  }
  SetActive(m_btnStopNavigation ? m_btnStopNavigation->gameObject() : nullptr, visible);
}

void UIARContent::SetBtnStopNavigationText(const std::string& targetName) {
  if (Text* text = m_stopNameText.Get()) text->text = targetName;
}

void UIARContent::SetNavigationPanelState(bool state) { SetActive(m_Panel.Get(), state); }

void UIARContent::ShowTargetDistance(float dis) {
  Text* text = m_stopDistanceText.Get();
  // An infinite or NaN distance keeps the last text, since converting it to an integer would be
  // undefined. Fractions are cut, not rounded: 12.9 shows as 12.
  if (!text || !std::isfinite(dis)) return;
  text->text = std::string(kDistancePrefix) + std::to_string(static_cast<long long>(std::trunc(dis))) + kDistanceSuffix;
}

void UIARContent::IsInView(Vec3 worldPos) {
  const Camera* camera = m_camera.Get();
  if (!camera) return;
  const Vec3 v = camera->WorldToViewportPoint(worldPos);
  const Transform& eye = camera->transform();
  // The viewport position alone cannot tell front from back, as a point behind the camera can also
  // project into the 0 to 1 range. The sign of the dot product decides it.
  const bool inFront = glm::dot(eye.forward(), worldPos - eye.position()) > 0;
  GameObject* left = m_arrowLeft.Get();
  GameObject* right = m_arrowRight.Get();
  if (inFront && v.y >= 0 && v.y <= 1 && v.x >= 0 && v.x <= 1) {
    SetActive(left, false);
    SetActive(right, false);
    return;
  }
  if (v.x == 0.5f) return;
  // Projection mirrors points behind the camera, so the sides swap there. With v.x = 1.3 a point
  // in front lights the right arrow and one behind lights the left. A point above the view at v.x
  // = 0.3, v.y = 1.2 lights the left arrow.
  const bool leftSide = inFront ? v.x < 0.5f : v.x > 0.5f;
  SetActive(left, leftSide);
  SetActive(right, !leftSide);
}

// Unlike the other two filters this one has no early return when already selected, because
// ShowPanel calls it in that state to rebuild the list.
void UIARContent::OnToggleAllValueChange(bool on) {
  ShowCheckMark(m_toggleAll.Get(), on);
  if (!on) return;
  if (InputField* field = m_inputField.Get()) field->SetText("");
  GlobalDataTools& tools = GlobalDataTools::Instance();
  tools.m_itemList.clear();
  Append(tools.m_itemList, tools.targetList);
  Append(tools.m_itemList, tools.advertiseList);
  Append(tools.m_itemList, tools.propList);
  Refresh();
  m_selectState = SelectState::all;
}

void UIARContent::OnToggleTargetValueChange(bool on) {
  ShowCheckMark(m_toggleTarget.Get(), on);
  // The mark follows each change, but the list is rebuilt only by a filter that goes on and was
  // not already selected. A filter going off leaves the list to the one that replaces it.
  if (!on || m_selectState == SelectState::target) return;
  GlobalDataTools& tools = GlobalDataTools::Instance();
  tools.m_itemList.clear();
  Append(tools.m_itemList, tools.targetList);
  Refresh();
  m_selectState = SelectState::target;
}

void UIARContent::OnToggleARObjValueChange(bool on) {
  ShowCheckMark(m_toggleARObj.Get(), on);
  if (!on || m_selectState == SelectState::arObj) return;
  GlobalDataTools& tools = GlobalDataTools::Instance();
  tools.m_itemList.clear();
  Append(tools.m_itemList, tools.advertiseList);
  Append(tools.m_itemList, tools.propList);
  Refresh();
  m_selectState = SelectState::arObj;
}

// Searches all three source lists whatever filter is on, and leaves m_selectState alone. The match
// is a case-sensitive substring of ImageName: "oo" finds "Room" but not "ROOM". Matches are moved
// out of the local copy, so the source lists stay intact.
void UIARContent::OnBtnSearchClick() {
  GlobalDataTools& tools = GlobalDataTools::Instance();
  std::vector<ItemData> all;
  Append(all, tools.targetList);
  Append(all, tools.advertiseList);
  Append(all, tools.propList);
  const std::string text = m_inputField ? m_inputField->text() : std::string();
  tools.m_itemList.clear();
  if (text.empty()) {
    Debug::Log("________搜索：全部");
    tools.m_itemList = std::move(all);
  } else {
    Debug::Log("________搜索：" + text);
    for (ItemData& item : all) {
      if (item.ImageName.find(text) != std::string::npos) tools.m_itemList.push_back(std::move(item));
    }
  }
  Refresh();
}

void UIARContent::Refresh() {
  if (ScrollerControl* control = scrollerControl.Get()) control->RefreshList();
}

void UIARContent::Update() {
  // During a run the frame goes to the arrows alone and the Enter key is not read. Without a guide
  // the arrows keep their state.
  if (isNavigating && selectItem) {
    PathMgr* manager = PathMgr::Instance();
    if (GameObject* guide = manager ? manager->duck.Get() : nullptr) IsInView(guide->transform().position());
    return;
  }
  if (m_Panel && m_Panel->activeInHierarchy() && World::Get().input().GetKeyDown(Key::KeypadEnter)) OnBtnSearchClick();
}

}  // namespace pel
