/*
 * Handles a collectable that can be taken once. Init collects the effect and renderer and puts the
 * diamond to sleep, EnterPropArea wakes it, and the first tap sets isClick, which blocks both
 * further taps and wakes.
 */
#include "props/DimandController.h"

#include "backend/NetWorkManager.h"
#include "props/GrantResults.h"
#include "props/PropRoot.h"
#include "props/PropTags.h"

namespace pel {

void DimandController::Register() {
  PropTag tag;
  tag.attach = [](GameObject&, GameObject& child, const SceneListItem&) -> PropControllerBase* {
    child.SetActive(true);
    return child.AddComponent<DimandController>();
  };
  PropTags::Register("Diamand", std::move(tag));
}

void DimandController::Init() {
  GameObject* root = PropRootOf(*this);
  Transform* effect = root ? root->transform().GetChild(1) : nullptr;
  particle = effect ? effect->gameObject() : nullptr;
  m_mesh = GetComponent<MeshRenderer>();
  gameObject()->SetActive(false);
}

void DimandController::EnterPropArea() {
  if (!isClick) PropControllerBase::EnterPropArea();
}

void DimandController::OnMouseDown() {
  if (isClick) return;
  if (!couponList.empty()) {
    // The callback captures a copy of the name and not this object, so the answer may arrive after
    // the diamond is gone. An empty answer shows nothing.
    NetWorkManager::Instance()->GainCoupon(sceneId, couponList, [name = propName](const std::optional<GainCoupon>& answer) {
      if (answer) GrantResults::ShowSingle(name, *answer);
    });
  }
  isClick = true;
  if (GameObject* effect = particle.Get()) effect->SetActive(true);
  gameObject()->SetActive(false);
  DeactivatePropRootLater(*this, kRootOffSeconds);
}

}  // namespace pel
