/*
 * Opens a chest at its first tap and starts two independent things: a header request followed by
 * the grant, and a timer that switches the root off.
 */
#include "props/TreatureController.h"

#include "backend/NetWorkManager.h"
#include "props/GrantResults.h"
#include "props/PropRoot.h"
#include "props/PropTags.h"

namespace pel {

void TreatureController::Register() {
  PropTag tag;
  tag.attach = [](GameObject&, GameObject& child, const SceneListItem&) -> PropControllerBase* {
    return child.AddComponent<TreatureController>();
  };
  PropTags::Register("Treasure", std::move(tag));
}

void TreatureController::Init() {
  m_animator = GetComponent<Animator>();
  // A chest without coupons keeps its authored scale.
  if (!couponList.empty()) transform().SetLocalScale(Vec3(kCouponScale));
  gameObject()->SetActive(false);
}

void TreatureController::OnMouseDown() {
  // isClick is not set back here, so a chest grants at most once.
  if (isClick) return;
  isClick = true;
  if (Animator* animator = m_animator.Get()) animator->Play("Open");
  Ref<TreatureController> self(this);
  NetWorkManager::Instance()->UnityCallNativeHeader([self] {
    if (TreatureController* chest = self.Get()) chest->Grant();
  });
  DeactivatePropRootLater(*this, kRootOffSeconds);
}

void TreatureController::Grant() {
  GameObject* root = PropRootOf(*this);
  // The answer's callback holds the root by Ref and the name by copy, not the chest, so it works
  // whether it comes before or after the root is switched off.
  auto hideRoot = [root = Ref<GameObject>(root)] {
    if (GameObject* alive = root.Get()) alive->SetActive(false);
  };
  NetWorkManager::Instance()->GainCoupon(sceneId, couponList, [name = propName, hideRoot](const std::optional<GainCoupon>& answer) {
    if (answer) GrantResults::ShowSeveral(name, *answer, hideRoot);
  });
}

}  // namespace pel
