/*
 * Connects the red packet prop the user stands at with one full-screen packet held under the
 * camera. The prop announces itself first, which puts a picture on the coupon; the packet is then
 * shown, and the tap on the opened packet comes back here to hide it, switch the prop off and send
 * the grant. The current manager is reached through a file-wide pointer that Awake sets.
 */
#include "props/RedPackage3DManager.h"

#include "backend/NetWorkManager.h"
#include "content/ResourceManager.h"
#include "core/GlobalDataTools.h"
#include "engine/core/Debug.h"
#include "engine/physics/Collider.h"
#include "props/GrantResults.h"
#include "props/RedPackage3D.h"
#include "props/RedPackageController.h"
#include "ui/UIMainPanel.h"
#include "ui/UIPanelMgr.h"

namespace pel {
namespace {

RedPackage3DManager* g_instance = nullptr;

/// Straight ahead of the content camera, filling the view.
constexpr Vec3 kInFrontOfCamera{0, 0, 1.2f};

Animator* AddPacketAnimator(GameObject& packet) {
  auto* animator = packet.AddComponent<Animator>();
  // "Click" takes its length from kOpenSeconds, the same constant RedPackage3D waits for before it
  // switches the closed packet off, so clip and switch stay in step.
  animator->states = {{"Idle"}, {"Show", 0.5f, false, ClipEndAction::None, "Idle"}, {"Click", RedPackage3D::kOpenSeconds}};
  animator->defaultState = "Idle";
  return animator;
}

}  // namespace

RedPackage3DManager* RedPackage3DManager::Instance() { return g_instance; }

RedPackage3DManager* RedPackage3DManager::Create(GameObject& camera) {
  // The view is the packet's parent, the object that RedPackage3D's Show and Hide switch on and
  // off.
  GameObject* view = GameObject::Create("RedPackage3DView", &camera.transform());
  view->transform().SetLocalPosition(kInFrontOfCamera);
  GameObject* packetObject = GameObject::Create("RedPackage3D", &view->transform());
  packetObject->AddComponent<BoxCollider>()->size = {0.6f, 0.8f, 0.1f};
  auto* packet = packetObject->AddComponent<RedPackage3D>();
  packet->m_Animator = AddPacketAnimator(*packetObject);
  packet->m_RedPackageObj = GameObject::Create("RedPackageObj", &packetObject->transform());
  GameObject* coupon = GameObject::Create("Coupon", &packetObject->transform());
  auto* mesh = coupon->AddComponent<MeshRenderer>();
  mesh->SetMaterial(std::make_shared<Material>());
  packet->m_CouponMesh = mesh;
  view->SetActive(false);
  auto* manager = GameObject::Create("RedPackage3DManager")->AddComponent<RedPackage3DManager>();
  manager->m_RedPackage3D = packet;
  return manager;
}

void RedPackage3DManager::Awake() { g_instance = this; }

void RedPackage3DManager::OnDestroy() {
  // Only the current manager clears the pointer, so an older one destroyed after a new one awoke
  // leaves the new one in place.
  if (g_instance == this) g_instance = nullptr;
}

void RedPackage3DManager::ShowRedPackage() {
  if (RedPackage3D* packet = m_RedPackage3D.Get()) packet->Show();
}

void RedPackage3DManager::SetCurrentRedPackage(RedPackageController* redPackage) {
  m_RedPackageController = redPackage;
  RedPackage3D* packet = m_RedPackage3D.Get();
  // The prop is already remembered here, so one without a picture can still be granted for.
  if (!redPackage || redPackage->propIcon.empty() || !packet) return;
  if (packet->defaultTex) {
    packet->SetCouponTexture(packet->defaultTex);
    return;
  }
  // The load may end after the packet is gone, so the callback holds a Ref. A failed load makes
  // the default texture the packet's picture.
  Ref<RedPackage3D> target(packet);
  ResourceManager::Instance()->LoadImage(redPackage->propIcon, [target](std::shared_ptr<Texture> picture) {
    RedPackage3D* alive = target.Get();
    if (!alive) return;
    // Another red packet's picture may have arrived first; that one stays.
    if (!alive->defaultTex) alive->defaultTex = picture ? picture : GlobalDataTools::Instance().DefaultTexture();
    alive->SetCouponTexture(alive->defaultTex);
  });
}

void RedPackage3DManager::GainCoupon() {
  UIPanelMgr* panels = UIPanelMgr::Instance();
  if (UIMainPanel* main = panels ? panels->m_MainPanel.Get() : nullptr) main->SetRightBarMaskState(false);
  // Hidden before the prop is checked, so the packet leaves the screen even when there is nothing
  // to grant for.
  if (RedPackage3D* packet = m_RedPackage3D.Get()) packet->Hide();
  RedPackageController* prop = m_RedPackageController.Get();
  if (!prop) {
    Debug::LogError("RedPackage3DManager: no red packet prop to grant for");
    return;
  }
  prop->ExitPropArea();
  // EnterPropArea activates only the prop's own object, so the root is switched off as well to
  // keep the prop away.
  if (Transform* root = prop->transform().parent()) root->gameObject()->SetActive(false);
  // The name is copied, so the answer does not need the prop. The type is written pel::GainCoupon
  // because the plain name means the method in here.
  auto show = [name = prop->propName](const std::optional<pel::GainCoupon>& answer) {
    if (answer) GrantResults::ShowToast(name, *answer);
  };
  NetWorkManager::Instance()->GainCoupon(prop->sceneId, prop->couponList, show);
}

}  // namespace pel
