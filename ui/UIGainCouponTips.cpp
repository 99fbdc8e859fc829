/*
 * Asks the panels to hide before handing content and callback to the base animation.
 */
#include "ui/UIGainCouponTips.h"

#include "ui/UIPanelMgr.h"

namespace pel {

void UIGainCouponTips::Show(const TipsContent& content, std::function<void()> action) {
  if (UIPanelMgr* panels = UIPanelMgr::Instance()) panels->HideAllPanel({});
  ShowAnimated(content, std::move(action));
}

}  // namespace pel
