#pragma once
// The UI root: binds the tips and panel registries, shows the loading panel at start and
// pauses the UI when the location is lost. One instance; it survives scene changes.
#include <array>
#include <functional>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/ui/Sprite.h"

namespace pel {

class UIPanelMgr;
class UITipsMgr;

class UIMgr : public Behaviour<UIMgr> {
 public:
  /// The live root, or null before one is created (or after it is destroyed).
  static UIMgr* Instance();
  /// The tips registry of the live root; null without a root or before Init.
  static UITipsMgr* Tips();
  /// Runs `action` after `seconds` of frame clock on the live root, which stays active while
  /// panels and tips come and go; without a root, on `fallback` (stopped with its object).
  static RoutineHandle RunLater(Component& fallback, double seconds, std::function<void()> action);

  Ref<UITipsMgr> m_UITipsMgr;
  Ref<UIPanelMgr> m_UIPanelMgr;
  /// Signal-strength icons for levels 0 to 3 (a UI setting); the built-in "Textures/Signal0" to
  /// "Textures/Signal3" unless set.
  std::array<std::shared_ptr<Sprite>, 4> signalIcons;
  /// Set by the loading panel once its bar is full.
  bool gameIsInit = false;

  UIMgr();
  void Awake() override;
  void OnDestroy() override;

  /// Binds "Canvas/UI/UITipsMgr" and "Canvas/UI/UIPanelMgr", initialises both, shows the loading
  /// panel; in desktop test mode also moves the main panel's bars down by 50.
  void Init();
  /// Hides the AR content panel, drops the signal level to 0, stops a running navigation and
  /// shows the level-0 icon (which shows the signal tips).
  void GameUIPause();
};

}  // namespace pel
