#pragma once
// Base of the full-screen panels: an animated show and hide with a completion callback. One
// panel is meant to be visible at a time: showing one hides the others and every tips, and
// hiding one brings back the main panel.
#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace pel {

class UIPanelBase : public Component {
 public:
  /// Stops a running navigation, as the navigation panel's stop button does. Set by the
  /// navigation; unset, there is no navigation to stop.
  static inline std::function<void()> stopNavigation;
  /// Starts a navigation run to `target`, labelled `targetName` on the navigation panel's stop
  /// button. Set by the navigation; unset, nothing starts.
  static inline std::function<void(GameObject& target, const std::string& targetName)> beginNavigation;

  /// Run at the end of every show or hide animation, when set.
  std::function<void()> hideAction;
  /// An animation runs; show and hide requests are ignored meanwhile.
  bool isMove = false;
  bool m_visible = false;
  Ref<RectTransform> m_rect;
  /// May be absent; then show and hide never complete.
  Ref<Animator> m_animator;

  /// Takes the panel's own layout rectangle and animation player.
  void Awake() override;
  /// Appends the panel to the panel registry's list, when the registry exists.
  virtual void Init();
  /// Hides all tips and panels, activates this one, stops a running navigation and plays "Show";
  /// `action` runs `waitTime` seconds later (never without an animation player). Ignored while
  /// moving or visible.
  virtual void Show(float waitTime, std::function<void()> action);
  /// Marks the panel hidden, shows the main panel and plays "Hide"; `action` runs `waitTime`
  /// seconds later. The object stays active. Ignored while moving or not visible.
  virtual void Hide(float waitTime, std::function<void()> action);

 private:
  void Animate(const char* state, float waitTime, std::function<void()> action);
};

}  // namespace pel
