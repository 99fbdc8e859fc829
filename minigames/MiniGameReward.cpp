#include "minigames/MiniGameReward.h"

#include "backend/NetWorkManager.h"
#include "core/GameMgr.h"
#include "engine/core/Debug.h"

namespace pel {
namespace {

void ShowResult(const GainResultListItem& result, const Ref<Text>& resultText) {
  if (!IsGranted(result)) {
    Debug::LogError("领券失败:" + std::to_string(result.couponId));
    if (Text* text = resultText.Get()) text->text.clear();
    return;
  }
  Debug::LogError("领券成功：" + std::to_string(result.couponId));
  if (const Coupon* known = KnownCoupon(result.couponId)) {
    if (Text* text = resultText.Get()) text->text = known->couponName;
    return;
  }
  NetWorkManager::Instance()->QueryCouponInfo(result.couponId, [resultText](const std::optional<Coupon>& coupon) {
    Text* text = resultText.Get();
    if (coupon && text) text->text = coupon->couponName;
  });
}

}  // namespace

const Coupon* KnownCoupon(int couponId) {
  GameMgr* game = GameMgr::Instance();
  if (!game) return nullptr;
  auto known = game->couponDic.find(couponId);
  return known != game->couponDic.end() ? &known->second : nullptr;
}

bool IsGranted(const GainResultListItem& result) { return result.gainResult == "success"; }

const GainResultListItem* FirstResult(const std::optional<GainCoupon>& answer) {
  return answer && !answer->gainResultList.empty() ? &answer->gainResultList.front() : nullptr;
}

void GrantAndShowResult(int sceneId, const std::vector<int>& couponIds, Ref<Text> resultText) {
  NetWorkManager::Instance()->GainCoupon(sceneId, couponIds, [resultText](const std::optional<GainCoupon>& answer) {
    if (!answer) return;
    for (const GainResultListItem& result : answer->gainResultList) ShowResult(result, resultText);
  });
}

}  // namespace pel
