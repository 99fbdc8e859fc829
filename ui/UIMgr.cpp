/*
 * Holds the single UI root and starts the interface. Awake publishes the root in a static slot,
 * which the static helpers read; Init then binds both registries and brings up the loading panel.
 * GameUIPause reaches the panels through the same registries and skips whichever of them is
 * absent.
 */
#include "ui/UIMgr.h"

#include "core/GameMgr.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/core/Debug.h"
#include "ui/UIChildren.h"
#include "ui/UILoadSliderPanel.h"
#include "ui/UIMainPanel.h"
#include "ui/UIPanelMgr.h"
#include "ui/UITipsMgr.h"

namespace pel {
namespace {

Ref<UIMgr>& InstanceSlot() {
  static Ref<UIMgr> instance;
  return instance;
}

// Returns null after logging when the child is missing, so Init can stop before using a half-bound
// UI.
template <class T>
T* AttachTo(Transform& ui, const char* childName) {
  Transform* child = ui.Find(childName);
  if (!child) {
    Debug::LogError(std::string("UIMgr: no child ") + childName + " under " + ui.gameObject()->name());
    return nullptr;
  }
  return GetOrAddComponent<T>(*child->gameObject());
}

}  // namespace

UIMgr::UIMgr() {
  for (size_t level = 0; level < signalIcons.size(); ++level) {
    signalIcons[level] = Sprite::FromTexture(BuiltinTexture("Textures/Signal" + std::to_string(level)));
  }
}

UIMgr* UIMgr::Instance() { return InstanceSlot().Get(); }

UITipsMgr* UIMgr::Tips() {
  UIMgr* root = Instance();
  return root ? root->m_UITipsMgr.Get() : nullptr;
}

RoutineHandle UIMgr::RunLater(Component& fallback, double seconds, std::function<void()> action) {
  UIMgr* root = Instance();
  // An inactive root is passed over just like a missing one; the timer then lives on the caller's
  // own component.
  Component& host = root && root->isActiveAndEnabled() ? static_cast<Component&>(*root) : fallback;
  return host.CallLater(seconds, std::move(action));
}

void UIMgr::Awake() {
  InstanceSlot() = Ref<UIMgr>(this);
  GameObject::DontDestroyOnLoad(gameObject());
}

void UIMgr::OnDestroy() {
  // A newer root may have taken the slot in its Awake, and destroying the older one must not clear
  // it.
  if (InstanceSlot().Get() == this) InstanceSlot().Reset();
}

void UIMgr::Init() {
  Transform* ui = transform().Find("Canvas/UI");
  if (!ui) {
    Debug::LogError("UIMgr: no Canvas/UI under " + gameObject()->name());
    return;
  }
  m_UITipsMgr = AttachTo<UITipsMgr>(*ui, "UITipsMgr");
  m_UIPanelMgr = AttachTo<UIPanelMgr>(*ui, "UIPanelMgr");
  // Neither registry is initialised unless both are bound, because showing a panel also hides the
  // tips through Tips().
  if (!m_UITipsMgr || !m_UIPanelMgr) return;
  m_UITipsMgr->Init();
  m_UIPanelMgr->Init();
  if (UILoadSliderPanel* loading = m_UIPanelMgr->m_LoadSliderPanel.Get()) loading->Show(0, {});
  GameMgr* game = GameMgr::Instance();
  UIMainPanel* main = m_UIPanelMgr->m_MainPanel.Get();
  if (game && game->runAtWindow && main) main->SetBarHeight(50);
}

void UIMgr::GameUIPause() {
  UIPanelMgr* panels = m_UIPanelMgr.Get();
  if (UIPanelBase* content = panels ? panels->m_UIARContentPanel.Get() : nullptr) content->Hide(0, {});
  if (GameMgr* game = GameMgr::Instance()) game->signalIndex = 0;
  if (UIPanelBase::stopNavigation) UIPanelBase::stopNavigation();
  // Comes last: hiding the content panel can show the main panel, whose show hides all tips and
  // would take the signal tips raised here with it.
  if (UIMainPanel* main = panels ? panels->m_MainPanel.Get() : nullptr) main->ReFreshSignalIcon(0);
}

}  // namespace pel
