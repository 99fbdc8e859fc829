/*
 * Requests coupons from the backend and writes each result into a text, looking up the name of a
 * granted coupon first. GrantAndShowResult creates a fresh token per grant, and both callbacks,
 * the answer's and the name's, hold it weakly. Once the caller's pointer is replaced or destroyed
 * they return early, writing and reporting nothing.
 */
#include "minigames/MiniGameReward.h"

#include "backend/NetWorkManager.h"
#include "engine/core/Debug.h"
#include "props/GrantResults.h"

namespace pel {
namespace {

void ShowResult(const std::string& game, const GainResultListItem& result, const Ref<Text>& resultText,
                const std::weak_ptr<int>& grant) {
  if (!GrantResults::IsGranted(result)) {
    Debug::LogError("领券失败:" + std::to_string(result.couponId));
    if (Text* text = resultText.Get()) text->text.clear();
    GrantResults::Report(game, {result}, "");
    return;
  }
  Debug::LogError("领券成功：" + std::to_string(result.couponId));
  // The name can arrive after a newer grant has begun, so the token is tested here again.
  GrantResults::WithCouponName(result.couponId, [game, result, resultText, grant](const std::string& name) {
    if (grant.expired()) return;
    if (Text* text = resultText.Get()) text->text = name;
    GrantResults::Report(game, {result}, name);
  });
}

}  // namespace

// The pointer leads into `answer` and is valid only as long as that object lives unchanged.
const GainResultListItem* FirstResult(const std::optional<GainCoupon>& answer) {
  return answer && !answer->gainResultList.empty() ? &answer->gainResultList.front() : nullptr;
}

void GrantAndShowResult(const std::string& game, int sceneId, const std::vector<int>& couponIds, Ref<Text> resultText,
                        std::shared_ptr<int>& latest) {
  // Replacing the caller's pointer drops the old token, which expires the weak references held by
  // earlier callbacks.
  latest = std::make_shared<int>();
  std::weak_ptr<int> grant = latest;
  if (Text* text = resultText.Get()) text->text.clear();
  NetWorkManager::Instance()->GainCoupon(sceneId, couponIds, [game, resultText, grant](const std::optional<GainCoupon>& answer) {
    if (!answer || grant.expired()) return;
    for (const GainResultListItem& result : answer->gainResultList) ShowResult(game, result, resultText, grant);
  });
}

}  // namespace pel
