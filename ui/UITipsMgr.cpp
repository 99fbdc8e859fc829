/*
 * Binds each tips to its child object and switches between them. Init fills both the typed slots
 * and the common list; HideAllTips walks that list, and the coupon, flight and guide calls run it
 * first before turning to their own tips. Update separately watches the device orientation and
 * raises the upright prompt. Init must come before the other calls, since a slot left empty makes
 * them skip its tips.
 */
#include "ui/UITipsMgr.h"

#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "ui/UIARCountTips.h"
#include "ui/UIChildren.h"
#include "ui/UIDaoShiTextureTips.h"
#include "ui/UIFirstEnterTips.h"
#include "ui/UIFlightTips.h"
#include "ui/UIGainCouponTips.h"
#include "ui/UIHandScanVideoTips.h"
#include "ui/UILocatedSucceedTips.h"
#include "ui/UINoCouponTips.h"
#include "ui/UIPortraitTips.h"
#include "ui/UIScanTips.h"
#include "ui/UISignalTips.h"
#include "ui/UIToastTips.h"

namespace pel {

void UITipsMgr::Init() {
  Transform* backdrop = transform().Find("BG");
  if (!backdrop) Debug::LogError("UITipsMgr: no child BG");
  bg = backdrop ? backdrop->gameObject() : nullptr;
  m_UIScanTips = Bind<UIScanTips>("UIScanTips");
  m_UIFlightTips = Bind<UIFlightTips>("UIFlightTips");
  m_UIGainCouponTips = Bind<UIGainCouponTips>("UIGainCouponTips");
  m_UINoCouponTips = Bind<UINoCouponTips>("UINoCouponTips");
  m_UIHandScanVideoTips = Bind<UIHandScanVideoTips>("UIHandScanVideoTips");
  m_UIDaoShiTextureTips = Bind<UIDaoShiTextureTips>("UIDaoShiTextureTips");
  m_UIFirstEnterTips = Bind<UIFirstEnterTips>("UIFirstEnterTips");
  m_UISignalTips = Bind<UISignalTips>("UISignalTips");
  m_UILocatedSucceedTips = Bind<UILocatedSucceedTips>("UILocatedSucceedTips");
  m_UIPortraitTips = Bind<UIPortraitTips>("UIPortraitTips");
  m_UIToastTips = Bind<UIToastTips>("UIToastTips");
  m_UIARCountTips = Bind<UIARCountTips>("UIARCountTips");
}

template <class T>
Ref<T> UITipsMgr::Bind(const char* childName) {
  // A missing child is logged and leaves its slot empty and out of the list; the remaining tips
  // still bind.
  Transform* child = transform().Find(childName);
  if (!child) {
    Debug::LogError(std::string("UITipsMgr: no child ") + childName);
    return {};
  }
  // The component is added when the child lacks it, and Init is called here directly, before the
  // tips can be reached through the list.
  T* tipsOfChild = GetOrAddComponent<T>(*child->gameObject());
  tipsOfChild->Init();
  tips.emplace_back(tipsOfChild);
  return Ref<T>(tipsOfChild);
}

void UITipsMgr::Update() {
  // Without a path manager nothing below runs, so the upright flag and its time keep their last
  // values.
  if (!pathManagerExists || !pathManagerExists()) return;
  World& world = World::Get();
  const float now = static_cast<float>(world.time().time());
  UIPortraitTips* portrait = m_UIPortraitTips.Get();
  if (world.input().deviceOrientation() == DeviceOrientation::Portrait) {
    m_phongPortrait = true;
    // Refreshed in each upright frame, so the wait counts from the last upright frame, not the
    // first.
    m_phonePortraitTime = now;
    if (portrait && portrait->gameObject()->activeSelf()) portrait->Hide({});
    return;
  }
  // Needs an upright frame since the last prompt. If the last one was at 10 s, a frame at 14.9 s
  // returns here and one at 15 s goes on to prompt.
  if (!m_phongPortrait || now - m_phonePortraitTime < kPortraitPromptSeconds) return;
  if (portrait) {
    portrait->gameObject()->SetActive(true);
    portrait->Show({}, {});
  }
  // Clearing the flag gives one prompt per turn away from upright; holding the phone upright again
  // arms the next.
  m_phongPortrait = false;
}

void UITipsMgr::HideAllTips(std::function<void()> action) {
  // Loops over a copy, so a Hide that leads to a change of the list cannot invalidate the
  // iteration.
  auto all = tips;
  for (const Ref<UITipsBase>& ref : all) {
    UITipsBase* shown = ref.Get();
    if (shown && shown->gameObject()->activeSelf()) shown->Hide({});
  }
  if (action) action();
}

void UITipsMgr::SetFlightTipsState(bool state) {
  HideAllTips({});
  if (UIFlightTips* flight = m_UIFlightTips.Get()) flight->gameObject()->SetActive(state);
}

void UITipsMgr::SetGainCouponTipsState(bool state, const TipsContent& content, std::function<void()> action) {
  SetCouponTipsState(m_UIGainCouponTips.Get(), state, content, std::move(action));
}

void UITipsMgr::SetNoCouponTipsState(bool state, const TipsContent& content, std::function<void()> action) {
  SetCouponTipsState(m_UINoCouponTips.Get(), state, content, std::move(action));
}

void UITipsMgr::SetCouponTipsState(UITipsBase* couponTips, bool state, const TipsContent& content,
                                   std::function<void()> action) {
  HideAllTips({});
  // Must follow HideAllTips, because the base hide switches the same backdrop off.
  if (GameObject* backdrop = bg.Get()) backdrop->SetActive(true);
  if (!couponTips) return;
  if (!state) {
    couponTips->Hide(std::move(action));
    return;
  }
  couponTips->gameObject()->SetActive(true);
  couponTips->Show(content, std::move(action));
}

void UITipsMgr::SetHandScanVideoState(bool state) {
  if (UIHandScanVideoTips* handScan = m_UIHandScanVideoTips.Get()) handScan->gameObject()->SetActive(state);
}

void UITipsMgr::ShowDaoShiTextureTips(const std::string& textUrl) {
  HideAllTips({});
  UIDaoShiTextureTips* guide = m_UIDaoShiTextureTips.Get();
  if (!guide) return;
  guide->gameObject()->SetActive(true);
  // The address travels as the tips content, so even an empty string counts as given content,
  // unlike none.
  guide->Show(textUrl, {});
}

}  // namespace pel
