/*
 * Takes the packet through its two stages: a tap on a closed one starts the opening, a tap on an
 * open one hands over to the manager, which hides it again.
 */
#include "props/RedPackage3D.h"

#include "props/RedPackage3DManager.h"

namespace pel {

void RedPackage3D::Play(const char* state) {
  if (Animator* animator = m_Animator.Get()) animator->Play(state);
}

void RedPackage3D::Show() {
  if (Transform* parent = transform().parent()) parent->gameObject()->SetActive(true);
  Play("Show");
  redPackageStage = close;
}

// Leaves redPackageStage as it is; the next Show sets it back to close.
void RedPackage3D::Hide() {
  if (Transform* parent = transform().parent()) parent->gameObject()->SetActive(false);
  if (GameObject* closed = m_RedPackageObj.Get()) closed->SetActive(true);
  Play("Idle");
}

void RedPackage3D::SetCouponTexture(std::shared_ptr<Texture> picture) {
  defaultTex = picture;
  Material* material = m_CouponMesh ? m_CouponMesh->material() : nullptr;
  if (!material) return;
  material->SetMainTexture(picture);
  material->SetTexture("_EmissionMap", std::move(picture));
}

void RedPackage3D::OnMouseDown() {
  if (redPackageStage == open) {
    if (RedPackage3DManager* manager = RedPackage3DManager::Instance()) manager->GainCoupon();
    return;
  }
  Play("Click");
  CallLater(kOpenSeconds, [this] {
    if (GameObject* closed = m_RedPackageObj.Get()) closed->SetActive(false);
  });
  // Changes at the tap, not when the 1.9 s are over, so a second tap during the opening already
  // goes to GainCoupon.
  redPackageStage = open;
}

}  // namespace pel
