/*
 * Turns finger movement into catcher movement and caught packets into coupon requests. A trigger
 * contact passes to Catch, which takes the packet off the field and asks the backend; the answer
 * comes back through a callback. If the same round is still running, a granted coupon is counted
 * and shown on a label reused from textList. Init must have bound the rectangle, the label
 * template and the packet root before any of this has an effect.
 */
#include "minigames/MiniGamePlayer.h"

#include "backend/NetWorkManager.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "minigames/AutoHide.h"
#include "minigames/MiniGameRedPackage.h"
#include "minigames/MiniGameReward.h"
#include "minigames/RedPackageGame.h"
#include "props/GrantResults.h"
#include "ui/UIChildren.h"

namespace pel {

void MiniGamePlayer::Init() {
  rect = GetComponent<RectTransform>();
  Transform* label = transform().Find("Fx_Text");
  fx_TextPrefab = label ? label->gameObject() : nullptr;
  if (Transform* parent = transform().parent()) {
    Transform* root = parent->Find("RedPackageRoot");
    m_RedPackageRoot = root ? root->gameObject() : nullptr;
  }
  auto* volume = GetOrAddComponent<BoxCollider2D>(*gameObject());
  volume->isTrigger = true;
  if (rect) volume->size = rect->sizeDelta;
}

void MiniGamePlayer::Start() {
  const float half = Canvas::screenSize().x / 2;
  // The bars lie 150 units inside the screen edges, measured from the centre: a width of 1000
  // gives -350 and 350.
  leftBar = -(half - 150);
  rightBar = half - 150;
}

void MiniGamePlayer::Update() {
  if (!canMove || !rect) return;
  const Input& input = World::Get().input();
  // The movement since the last frame is used, not the finger's position, so the catcher does not
  // jump to where a touch begins.
  pos = input.touchCount() > 0 ? input.GetTouch(0).deltaPosition : Vec2{0, 0};
  Vec2& at = rect->anchoredPosition;
  if (at.x >= leftBar && at.x <= rightBar) at.x += pos.x * moveSpeed * World::Get().time().deltaTime();
  // A step may overshoot a bar and is cut back here. From x 340, a delta of 20 at speed 60 and
  // 0.016 seconds adds 19.2, and 359.2 becomes 350 when that is the right bar. The clamp needs
  // leftBar no greater than rightBar, so a screen at least 300 units wide.
  at.x = std::clamp(at.x, leftBar, rightBar);
}

void MiniGamePlayer::OnTriggerEnter2D(const Contact2D& other) {
  RedPackageGame* game = RedPackageGame::Instance();
  if (!game || !game->isBegin || other.tag != MiniGameRedPackage::kTag) return;
  if (auto* packet = other.gameObject->GetComponent<MiniGameRedPackage>()) Catch(*packet);
}

void MiniGamePlayer::Catch(MiniGameRedPackage& packet) {
  // Deactivating the packet clears its ids.
  const int couponId = packet.couponId;
  const int sceneId = packet.sceneId;
  packet.gameObject()->SetActive(false);
  // A blank packet carries -1: it vanishes when caught but causes no request.
  if (couponId <= 0) return;
  RedPackageGame* game = RedPackageGame::Instance();
  // The number of the round is kept with the request, so the answer can be matched to the round of
  // the catch. The game is not tested for null here because OnTriggerEnter2D has done so.
  const int round = game->round();
  Ref<MiniGamePlayer> self(this);
  NetWorkManager::Instance()->GainCoupon(sceneId, {couponId}, [self, round](const std::optional<GainCoupon>& answer) {
    const GainResultListItem* result = FirstResult(answer);
    if (!result || !GrantResults::IsGranted(*result)) {
      Debug::LogError("领券失败：");
      if (result) GrantResults::Report(RedPackageGame::kGameName, {*result}, "");
      return;
    }
    Debug::LogError("领券成功：" + std::to_string(result->couponId));
    RedPackageGame* now = RedPackageGame::Instance();
    // An answer for a game that has ended changes nothing of a later one.
    if (!self || !now || now->round() != round || !now->isBegin) return;
    ++now->gainCouponCount;
    self->ShowLabel(*result);
  });
}

// Hands out a hidden label if there is one and copies the template otherwise, so the list grows
// only to the largest number shown at once. Each copy gets its AutoHide here, which ShowLabel
// relies on.
Text* MiniGamePlayer::Spawn() {
  for (const Ref<Text>& label : textList) {
    if (label && !label->gameObject()->activeSelf()) return label.Get();
  }
  GameObject* prefab = fx_TextPrefab.Get();
  GameObject* root = m_RedPackageRoot.Get();
  if (!prefab || !root) return nullptr;
  GameObject* copy = GameObject::Instantiate(*prefab, &root->transform());
  copy->AddComponent<AutoHide>();
  auto* label = copy->GetComponent<Text>();
  textList.emplace_back(label);
  return label;
}

void MiniGamePlayer::HideLabels() {
  for (const Ref<Text>& label : textList) {
    if (label) label->gameObject()->SetActive(false);
  }
}

void MiniGamePlayer::ShowLabel(const GainResultListItem& result) {
  Text* label = Spawn();
  if (!label || !rect) return;
  auto* shape = label->GetComponent<RectTransform>();
  const float height = rect->rect().height;
  // For a catcher at y 100 with height 200 on a screen 2000 high, the label goes to 100 + 360 -
  // 1000 = -540.
  shape->anchoredPosition = rect->anchoredPosition + Vec2{0, 1.8f * height - Canvas::screenSize().y / 2};
  // Switched on before the name is known: Spawn looks for inactive labels and could otherwise give
  // this one to another coupon while the query is pending.
  label->gameObject()->SetActive(true);
  Ref<Text> pending(label);
  GrantResults::WithCouponName(result.couponId, [pending, result](const std::string& name) {
    Text* text = pending.Get();
    if (!text) return;
    text->text = "+" + name;
    // The label starts moving only once its text is set, and the coupon is reported as shown with
    // that same text.
    text->GetComponent<AutoHide>()->Move();
    GrantResults::Report(RedPackageGame::kGameName, {result}, text->text);
  });
}

}  // namespace pel
