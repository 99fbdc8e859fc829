#pragma once
// Base of the tips: small overlays with an animated show and hide whose completion runs 0.3 s
// later, an optional exit button "BtnExit" and an optional text "ContentText". A show asked for
// while a hide runs is kept (the last one) and shown when the hide ends; one asked for while a
// show runs is ignored.
#include <functional>
#include <optional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace pel {

/// The text a tips shows; none leaves its text as it is.
using TipsContent = std::optional<std::string>;

class UITipsBase : public Component {
 public:
  /// Seconds from a show or hide to its completion.
  static constexpr double kAnimationSeconds = 0.3;

  /// Run at the end of every show or hide animation, when set.
  std::function<void()> hideAction;
  /// An animation runs; show and hide requests are ignored meanwhile.
  bool isMove = false;
  Ref<RectTransform> m_rect;
  Ref<Animator> m_animator;
  Ref<Button> m_BtnExit;
  Ref<Text> m_ContentText;

  /// Takes the rectangle, the animation player, "BtnExit" (a click calls OnBtnExitClick) and
  /// "ContentText"; each may be absent.
  virtual void Init();
  /// Activates the tips, sets `content` as its text and plays "Show"; `action` runs 0.3 s later.
  /// During a hide, it waits for the hide's end.
  virtual void Show(const TipsContent& content, std::function<void()> action);
  /// Plays "Hide" and deactivates the shared backdrop at once; `action` runs 0.3 s later.
  virtual void Hide(std::function<void()> action);
  /// Hides, then deactivates the tips when the hide completes.
  virtual void OnBtnExitClick();
  /// Sets the text of ContentText when `value` is given.
  void SetContent(const TipsContent& value);

 protected:
  /// The base show; false when ignored or kept for later because an animation runs.
  bool ShowAnimated(const TipsContent& content, std::function<void()> action);
  /// The base hide; false when ignored because an animation runs. A hide asked for during a
  /// hide drops the show kept for its end.
  bool HideAnimated(std::function<void()> action);

 private:
  struct LaterShow {
    TipsContent content;
    std::function<void()> action;
  };
  void CompleteLater(std::function<void()> action);
  bool hiding_ = false;
  std::optional<LaterShow> laterShow_;
};

}  // namespace pel
