/*
 * Binds the named child objects to their panel behaviours and hides the visible ones on request.
 * Init runs Bind for each name, and Bind calls the panel's own Init, where the base class adds the
 * panel to m_UIPanelList. Awake must therefore have published the instance first, or the panels
 * find no registry to join. Factories have to be registered before Init to have an effect on it.
 */
#include "ui/UIPanelMgr.h"

#include <map>

#include "engine/core/Debug.h"
#include "ui/UIAdvertise.h"
#include "ui/UILoadSliderPanel.h"
#include "ui/UIMainPanel.h"
#include "ui/UITeachPanel.h"

namespace pel {
namespace {

Ref<UIPanelMgr>& InstanceSlot() {
  static Ref<UIPanelMgr> instance;
  return instance;
}

// Built on first use, so RegisterPanel also works from static initialisers, whatever order they
// run in.
std::map<std::string, UIPanelMgr::PanelFactory>& Factories() {
  static std::map<std::string, UIPanelMgr::PanelFactory> factories;
  return factories;
}

}  // namespace

UIPanelMgr* UIPanelMgr::Instance() { return InstanceSlot().Get(); }

// Registering a name again replaces its factory, and an empty factory removes the entry.
void UIPanelMgr::RegisterPanel(const std::string& childName, PanelFactory factory) {
  if (factory) {
    Factories()[childName] = std::move(factory);
  } else {
    Factories().erase(childName);
  }
}

void UIPanelMgr::Awake() { InstanceSlot() = Ref<UIPanelMgr>(this); }

void UIPanelMgr::OnDestroy() {
  if (InstanceSlot().Get() == this) InstanceSlot().Reset();
}

void UIPanelMgr::Init() {
  m_AcitvityPanel = Bind("ActivityPanel");
  m_RedPackageGamePanel = Bind("RedPackageGamePanel");
  m_PuzzleGamePanel = Bind("PuzzleGamePanel");
  m_KnifeGamePanel = Bind("KnifeGamePanel");
  m_MainPanel = BindOwn<UIMainPanel>("MainPanel");
  m_UIStorePanel = Bind("UIStorePanel");
  m_UIARContentPanel = Bind("UIARContentPanel");
  m_UITicketPanel = Bind("UITicketPanel");
  m_UIAdvertisePanel = BindOwn<UIAdvertise>("UIAdvertisePanel");
  m_LoadSliderPanel = BindOwn<UILoadSliderPanel>("LoadSliderPanel");
  m_UITeachPanel = BindOwn<UITeachPanel>("UITeachPanel");
  m_UITakePhotoPanel = Bind("UITakePhotoPanel");
  m_UIRedPackagePanel = Bind("UIRedPackagePanel");
  m_UIDrawLinePanel = Bind("UIDrawLinePanel");
}

UIPanelBase* UIPanelMgr::Bind(const std::string& childName, const PanelFactory& ownClass) {
  Transform* child = transform().Find(childName);
  if (!child) {
    Debug::LogError("UIPanelMgr: no child " + childName);
    return nullptr;
  }
  GameObject& object = *child->gameObject();
  // A behaviour already on the object wins, then the registered factory, then ownClass; each later
  // source is tried only while panel is still null.
  UIPanelBase* panel = object.GetComponent<UIPanelBase>();
  auto registered = Factories().find(childName);
  if (!panel && registered != Factories().end()) panel = registered->second(object);
  if (!panel && ownClass) panel = ownClass(object);
  if (!panel) {
    Debug::LogWarning("UIPanelMgr: no panel behaviour for " + childName);
    return nullptr;
  }
  // The base Init appends without checking for duplicates, so binding the same child twice would
  // list its panel twice.
  panel->Init();
  return panel;
}

template <class T>
Ref<T> UIPanelMgr::BindOwn(const std::string& childName) {
  UIPanelBase* panel = Bind(childName, [](GameObject& child) -> UIPanelBase* { return child.AddComponent<T>(); });
  // An existing behaviour or a registered factory may supply a class other than T. The field then
  // stays null, although the panel has already been initialised.
  T* typed = dynamic_cast<T*>(panel);
  if (panel && !typed) Debug::LogError("UIPanelMgr: " + childName + " carries another panel behaviour");
  return Ref<T>(typed);
}

void UIPanelMgr::HideAllPanel(std::function<void()> action) {
  // Works on a copy, so a Hide that leads to a change of the list cannot invalidate the loop.
  auto panels = m_UIPanelList;
  for (const Ref<UIPanelBase>& ref : panels) {
    UIPanelBase* panel = ref.Get();
    if (panel && panel->m_visible) panel->Hide(0, {});
  }
  // Runs as soon as the hides have been requested, without waiting for their animations.
  if (action) action();
}

}  // namespace pel
