/*
 * Runs a ticket stand with nested routines: one starts a loop for each born point, and each loop
 * drops a ticket, waits and repeats. The loops share couponIndex, so the coupons are dealt across
 * the points in turn, and m_tickets, through which OnDisable destroys what is still out. A ticket
 * stays off until its coupon is known. Update separately turns the ring while canRotate is set.
 */
#include "props/TicketGenerator.h"

#include "backend/NetWorkManager.h"
#include "core/GameMgr.h"
#include "engine/core/World.h"
#include "props/PropTags.h"
#include "props/TicketController.h"

namespace pel {

void TicketGenerator::Register() {
  PropTag tag;
  tag.attach = [](GameObject&, GameObject& child, const SceneListItem&) -> PropControllerBase* {
    return child.AddComponent<TicketGenerator>();
  };
  PropTags::Register("TicketCenter", std::move(tag));
}

void TicketGenerator::Init() {
  Transform* ring = transform().Find("Root");
  root = ring ? ring->gameObject() : nullptr;
  if (Transform* ticket = transform().Find("TicketController")) {
    // Added to the template once, so that DropTicket finds the component on its copies.
    ticketPrefab = ticket->gameObject()->AddComponent<TicketController>();
  }
  // Without a ring or its first child this is null, the list stays empty and no loop ever starts.
  Transform* points = ring ? ring->GetChild(0) : nullptr;
  for (int i = 0; points && i < points->childCount(); ++i) bornPoints.emplace_back(points->GetChild(i)->gameObject());
  gameObject()->SetActive(false);
}

void TicketGenerator::EnterPropArea() {
  PropControllerBase::EnterPropArea();
  // A stand without coupons still wakes, but drops nothing and does not turn.
  if (couponList.empty()) return;
  StartRoutine(BeginGenerator());
  canRotate = true;
}

void TicketGenerator::ExitPropArea() {
  canRotate = false;
  PropControllerBase::ExitPropArea();
}

// With three points the loops start at 0, 1 and 2 s, so the first drops at 0, 4, 8 s and the
// second at 1, 5, 9 s.
Routine TicketGenerator::BeginGenerator() {
  for (int i = 0; i < static_cast<int>(bornPoints.size()); ++i) {
    StartRoutine(TicketLoop(i));
    co_await WaitSeconds{kPointDelaySeconds};
  }
}

Routine TicketGenerator::TicketLoop(int point) {
  // DropTicket indexes the list and divides by its size, so it must not be called with an empty
  // one.
  while (!couponList.empty()) {
    if (const GameObject* at = bornPoints[static_cast<size_t>(point)].Get()) DropTicket(*at);
    co_await WaitSeconds{kTicketSeconds};
  }
}

void TicketGenerator::DropTicket(const GameObject& point) {
  TicketController* prefab = ticketPrefab.Get();
  GameObject* ring = root.Get();
  if (!prefab || !ring) return;
  GameObject* made = GameObject::Instantiate(*prefab->gameObject(), &ring->transform());
  // Kept off until its coupon is on it, so no empty ticket can be tapped.
  made->SetActive(false);
  made->transform().SetPositionAndRotation(point.transform().position(), point.transform().rotation());
  auto* ticket = made->GetComponent<TicketController>();
  ticket->sceneId = sceneId;
  ticket->ticketGenerator = Ref<TicketGenerator>(this);
  // Forgets tickets that have already gone, so the list does not keep growing during a long visit.
  std::erase_if(m_tickets, [](const Ref<GameObject>& gone) { return !gone; });
  m_tickets.emplace_back(made);
  const int couponId = couponList[static_cast<size_t>(couponIndex)];
  // Three coupons give 0, 1, 2, 0. It moves on before the coupon is looked up, and is not reset
  // between visits.
  couponIndex = (couponIndex + 1) % static_cast<int>(couponList.size());
  // The backend may answer after the ticket is destroyed, hence the Ref.
  auto show = [target = Ref<TicketController>(ticket)](const Coupon& coupon) {
    TicketController* alive = target.Get();
    if (!alive) return;
    alive->Init(coupon);
    alive->gameObject()->SetActive(true);
    alive->Move();
  };
  if (GameMgr* game = GameMgr::Instance()) {
    if (auto known = game->couponDic.find(couponId); known != game->couponDic.end()) {
      show(known->second);
      return;
    }
  }
  // Without a coupon in the answer the ticket stays off until the stand's OnDisable destroys it.
  NetWorkManager::Instance()->QueryCouponInfo(couponId, [show](const std::optional<Coupon>& coupon) {
    if (coupon) show(*coupon);
  });
}

void TicketGenerator::Update() {
  if (!canRotate || (rainGameBegun && rainGameBegun())) return;
  Input& input = World::Get().input();
  if (input.touchCount() == 0) {
    // Forgotten when the finger lifts, so the next touch does not turn the ring by the distance
    // between the two.
    m_prevPos.reset();
    return;
  }
  const Vec2 now = input.GetTouch(0).position;
  GameObject* ring = root.Get();
  if (m_prevPos && ring) {
    // Moving 50 pixels left in a 0.02 s frame gives 50 * 10 * 0.02 = 10 degrees about the stand's
    // up axis.
    const float dx = m_prevPos->x - now.x;
    const Quat turn = glm::angleAxis(glm::radians(dx * m_speed * World::Get().time().deltaTime()), transform().up());
    ring->transform().SetRotation(turn * ring->transform().rotation());
  }
  m_prevPos = now;
}

void TicketGenerator::OnDisable() {
  canRotate = false;
  m_prevPos.reset();
  for (const Ref<GameObject>& ticket : m_tickets) GameObject::Destroy(ticket.Get());
  m_tickets.clear();
}

}  // namespace pel
