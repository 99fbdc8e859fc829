#pragma once
// The panel registry: one slot per full-screen panel, each bound to the child of the same name
// under the registry's object.
//
// A slot takes the panel behaviour (a UIPanelBase) that its child already carries; a child
// without one gets the behaviour registered for its name (RegisterPanel), else, for the panels
// of this folder, its own class. Subsystems whose panels live elsewhere register a factory for
// their child name before UIMgr::Init; their slots are typed UIPanelBase so that binding them
// needs nothing here.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "ui/UIPanelBase.h"

namespace pel {

class UIAdvertise;
class UILoadSliderPanel;
class UIMainPanel;
class UITeachPanel;

class UIPanelMgr : public Behaviour<UIPanelMgr> {
 public:
  /// Attaches a panel behaviour to `child` and returns it.
  using PanelFactory = std::function<UIPanelBase*(GameObject& child)>;

  /// The live registry, or null before one is created.
  static UIPanelMgr* Instance();
  /// Makes Init attach what `factory` builds to the child `childName` when the authored child
  /// carries no panel; an empty factory removes the registration.
  static void RegisterPanel(const std::string& childName, PanelFactory factory);

  Ref<UIPanelBase> m_AcitvityPanel;
  Ref<UIPanelBase> m_RedPackageGamePanel;
  Ref<UIPanelBase> m_PuzzleGamePanel;
  Ref<UIPanelBase> m_KnifeGamePanel;
  Ref<UIMainPanel> m_MainPanel;
  Ref<UIPanelBase> m_UIStorePanel;
  Ref<UIPanelBase> m_UIARContentPanel;
  Ref<UIPanelBase> m_UITicketPanel;
  Ref<UIAdvertise> m_UIAdvertisePanel;
  Ref<UILoadSliderPanel> m_LoadSliderPanel;
  Ref<UITeachPanel> m_UITeachPanel;
  Ref<UIPanelBase> m_UITakePhotoPanel;
  Ref<UIPanelBase> m_UIRedPackagePanel;
  Ref<UIPanelBase> m_UIDrawLinePanel;
  /// Every panel that registered itself at its Init, in that order (the main panel does not).
  std::vector<Ref<UIPanelBase>> m_UIPanelList;

  void Awake() override;
  void OnDestroy() override;

  /// Binds the fourteen panels to their children and initialises each, in the authored order.
  void Init();
  /// Hides (`Hide(0, none)`) every registered panel that is visible, then runs `action` at once.
  void HideAllPanel(std::function<void()> action);

 private:
  UIPanelBase* Bind(const std::string& childName, const PanelFactory& ownClass = {});
  template <class T>
  Ref<T> BindOwn(const std::string& childName);
};

}  // namespace pel
