#pragma once
// The tips registry: one slot per tips, each bound to the child of the same name, the shared
// dimmed backdrop "BG", and the prompt to hold the phone upright during navigation.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "ui/UITipsBase.h"

namespace pel {

class UIARCountTips;
class UIDaoShiTextureTips;
class UIFirstEnterTips;
class UIFlightTips;
class UIGainCouponTips;
class UIHandScanVideoTips;
class UILocatedSucceedTips;
class UINoCouponTips;
class UIPortraitTips;
class UIScanTips;
class UISignalTips;
class UIToastTips;

class UITipsMgr : public Behaviour<UITipsMgr> {
 public:
  /// Seconds after the phone stops being held upright before the prompt appears.
  static constexpr float kPortraitPromptSeconds = 5;

  Ref<UIScanTips> m_UIScanTips;
  Ref<UIFlightTips> m_UIFlightTips;
  Ref<UIGainCouponTips> m_UIGainCouponTips;
  Ref<UINoCouponTips> m_UINoCouponTips;
  Ref<UIDaoShiTextureTips> m_UIDaoShiTextureTips;
  Ref<UIFirstEnterTips> m_UIFirstEnterTips;
  Ref<UISignalTips> m_UISignalTips;
  Ref<UILocatedSucceedTips> m_UILocatedSucceedTips;
  Ref<UIPortraitTips> m_UIPortraitTips;
  Ref<UIToastTips> m_UIToastTips;
  Ref<UIARCountTips> m_UIARCountTips;
  Ref<UIHandScanVideoTips> m_UIHandScanVideoTips;
  /// The dimmed backdrop behind modal tips.
  Ref<GameObject> bg;
  /// Every bound tips, in Init order.
  std::vector<Ref<UITipsBase>> tips;
  /// The phone was last seen held upright.
  bool m_phongPortrait = false;
  /// Frame-clock seconds when it was last seen upright.
  float m_phonePortraitTime = 0;
  /// Whether a navigation path manager exists, asked each frame; the upright prompt runs only
  /// while it answers true. The navigation subsystem sets it; unset, the prompt never runs.
  std::function<bool()> pathManagerExists;

  /// Binds "BG" and the twelve tips to their children, initialising each.
  void Init();
  /// Runs the upright-phone prompt.
  void Update() override;

  /// Hides (`Hide(none)`) every tips whose object is active, then runs `action` at once.
  void HideAllTips(std::function<void()> action);
  /// Hides all tips, then shows or hides the flight tips without animation.
  void SetFlightTipsState(bool state);
  /// Hides all tips and shows the backdrop; then shows the coupon-gained tips with `content`,
  /// or, with `state` false, hides it. `action` runs when that animation completes.
  void SetGainCouponTipsState(bool state, const TipsContent& content, std::function<void()> action);
  /// The same with the no-coupon tips.
  void SetNoCouponTipsState(bool state, const TipsContent& content, std::function<void()> action);
  /// Shows or hides the hand-scan video tips without animation; nothing else is hidden.
  void SetHandScanVideoState(bool state);
  /// Hides all tips, then shows the guide picture at `textUrl`.
  void ShowDaoShiTextureTips(const std::string& textUrl);

 private:
  template <class T>
  Ref<T> Bind(const char* childName);
  void SetCouponTipsState(UITipsBase* couponTips, bool state, const TipsContent& content, std::function<void()> action);
};

}  // namespace pel
