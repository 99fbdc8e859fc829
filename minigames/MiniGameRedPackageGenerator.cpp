/*
 * Drops packets at a steady interval while shooting is on. Enabling the object fills
 * m_redPackageList with coupon ids, so the game's duration and couponIdList must be set before
 * that. Play starts the clock, and Update calls Shoot whenever the interval has passed. Shoot
 * joins a packet object from redPackageList, which are reused, with a random id from
 * m_redPackageList, which are used up.
 */
#include "minigames/MiniGameRedPackageGenerator.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/ui/Canvas.h"
#include "minigames/MiniGameRedPackage.h"
#include "minigames/RedPackageGame.h"
#include "ui/UIChildren.h"

namespace pel {
namespace {

float Now() { return static_cast<float>(World::Get().time().time()); }

}  // namespace

void MiniGameRedPackageGenerator::Init() {
  rect = GetComponent<RectTransform>();
  if (Transform* parent = transform().parent()) {
    Transform* root = parent->Find("RedPackageRoot");
    m_RedPackageRoot = root ? root->gameObject() : nullptr;
  }
  Transform* prefab = transform().Find("RedPackagePrefab");
  m_RedPackagePrefab = prefab ? prefab->gameObject() : nullptr;
  if (!prefab) return;
  // The template is fitted out once here; the copies made in Spawn bring these components with
  // them.
  GameObject& packet = *prefab->gameObject();
  GetOrAddComponent<MiniGameRedPackage>(packet);
  auto* body = GetOrAddComponent<Rigidbody2D>(packet);
  // Without gravity a packet keeps the constant speed that Shoot gives it.
  body->gravityScale = 0;
  body->freezeRotation = true;
  auto* volume = GetOrAddComponent<BoxCollider2D>(packet);
  volume->isTrigger = true;
  if (auto* shape = packet.GetComponent<RectTransform>()) volume->size = shape->sizeDelta;
}

void MiniGameRedPackageGenerator::Start() { direct = {0, 1}; }

void MiniGameRedPackageGenerator::Play() {
  canMove = canShoot = true;
  // Counting from now makes the first packet fall one interval after Play, not at once.
  lastShootTime = Now();
}

void MiniGameRedPackageGenerator::Stop() { canMove = canShoot = false; }

// Drops the remaining ids only; the packet objects stay for reuse.
void MiniGameRedPackageGenerator::Reset() { m_redPackageList.clear(); }

void MiniGameRedPackageGenerator::OnEnable() {
  RedPackageGame* game = RedPackageGame::Instance();
  const float duration = game ? game->gameDuration : 0;
  m_redPackageList.clear();
  // One entry per interval: 20 seconds at 0.333 is about 60.06, so i runs from 0 to 60 and gives
  // 61 entries. With 3 coupons that is 3 ids and 58 blanks. Coupons beyond the number of entries
  // are left out, and a duration of 0 gives an empty pool.
  for (int i = 0; static_cast<float>(i) < duration / intervalTime; ++i) {
    m_redPackageList.push_back(i < static_cast<int>(couponIdList.size()) ? couponIdList[i] : -1);
  }
  Debug::LogError("红包数量：" + std::to_string(m_redPackageList.size()));
}

void MiniGameRedPackageGenerator::OnDisable() {
  for (const Ref<MiniGameRedPackage>& packet : redPackageList) {
    if (packet) UnSpawn(*packet);
  }
}

void MiniGameRedPackageGenerator::Update() {
  if (canShoot && Now() > lastShootTime + intervalTime) Shoot();
}

// A reused packet comes back still inactive, so the caller has to switch it on.
MiniGameRedPackage* MiniGameRedPackageGenerator::Spawn() {
  for (const Ref<MiniGameRedPackage>& packet : redPackageList) {
    if (packet && !packet->gameObject()->activeSelf()) return packet.Get();
  }
  GameObject* prefab = m_RedPackagePrefab.Get();
  GameObject* root = m_RedPackageRoot.Get();
  if (!prefab || !root) return nullptr;
  GameObject* copy = GameObject::Instantiate(*prefab, &root->transform());
  auto* packet = copy->GetComponent<MiniGameRedPackage>();
  redPackageList.emplace_back(packet);
  return packet;
}

void MiniGameRedPackageGenerator::UnSpawn(MiniGameRedPackage& packet) { packet.gameObject()->SetActive(false); }

int MiniGameRedPackageGenerator::TakeFromPool() {
  if (m_redPackageList.empty()) return -1;
  const int index = Random::Range(0, static_cast<int>(m_redPackageList.size()));
  const int coupon = m_redPackageList[static_cast<size_t>(index)];
  // Taking the entry out keeps it from falling twice; a coupon comes again only after the pool is
  // refilled.
  m_redPackageList.erase(m_redPackageList.begin() + index);
  return coupon;
}

void MiniGameRedPackageGenerator::Shoot() {
  MiniGameRedPackage* packet = Spawn();
  // Leaving before TakeFromPool means no coupon is lost when no packet can be made. The shoot time
  // is unchanged too, so the next frame tries again.
  if (!packet) return;
  const Vec2 screen = Canvas::screenSize();
  const float reach = screen.x / 2 - 100;
  const Vec2 from = rect ? rect->anchoredPosition : Vec2{0, 0};
  if (auto* shape = packet->GetComponent<RectTransform>()) {
    // On a screen of 1080 by 1920 the packet starts up to 440 units to either side of the
    // generator and 1152 above it.
    shape->anchoredPosition = from + Vec2{Random::Range(-reach, reach), 0.6f * screen.y};
  }
  const int coupon = TakeFromPool();
  packet->gameObject()->SetActive(true);
  packet->Init(coupon, sceneId);
  // At this speed a packet covers 3500 units within its lifetime of 3.5 seconds.
  if (auto* body = packet->GetComponent<Rigidbody2D>()) body->SetVelocity({0, -kFallSpeed});
  lastShootTime = Now();
}

}  // namespace pel
