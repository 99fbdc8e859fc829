/*
 * Fills a ticket from a coupon and animates it until it is hidden. Init must come before Move,
 * because it finds the card that Move and Update scale. The button, the tap and the time limit all
 * end in Hide, which only deactivates; OnDisable then does the cleaning up.
 */
#include "props/TicketController.h"

#include "engine/core/World.h"
#include "props/TicketGenerator.h"

namespace pel {
namespace {

// Null passes through, so a card without "BG" or "Content" merely leaves those texts unset.
Text* TextAt(Transform* parent, const char* name) {
  Transform* found = parent ? parent->Find(name) : nullptr;
  if (!found) return nullptr;
  Text* text = found->gameObject()->GetComponent<Text>();
  return text ? text : found->gameObject()->AddComponent<Text>();
}

void SetText(const Ref<Text>& text, const std::string& value) {
  if (Text* t = text.Get()) t->text = value;
}

}  // namespace

void TicketController::Init(const Coupon& shown) {
  coupon = shown;
  couponId = shown.couponId;
  Transform* card = transform().GetChild(0);
  root = card ? card->gameObject() : nullptr;
  Transform* bg = card ? card->Find("BG") : nullptr;
  Transform* content = bg ? bg->Find("Content") : nullptr;
  m_name = TextAt(bg, "NameText");
  m_price = TextAt(content, "PriceText");
  m_desc = TextAt(content, "DescText");
  m_useTime = TextAt(content, "UseTimeText");
  SetText(m_name, shown.couponName);
  // Value and unit are joined without a space.
  SetText(m_price, shown.discountValue + shown.unit);
  SetText(m_desc, shown.subTitle);
  SetText(m_useTime, shown.validPeriod);
  Transform* button = bg ? bg->Find("BtnGet") : nullptr;
  if (!button) return;
  Button* get = button->gameObject()->GetComponent<Button>();
  m_btnGet = get ? get : button->gameObject()->AddComponent<Button>();
  m_btnGet->onClick.AddListener([self = Ref<TicketController>(this)] {
    if (TicketController* ticket = self.Get()) ticket->Hide();
  });
}

void TicketController::Move() {
  if (GameObject* card = root.Get()) {
    // Read before the scale becomes 0, since Update grows the card towards it.
    m_scale = card->transform().localScale();
    card->transform().SetLocalScale(Vec3(0));
  }
  m_isMove = true;
  CallLater(kLifeSeconds, [this] { Hide(); });
}

void TicketController::Update() {
  if (!m_isMove) return;
  const float dt = World::Get().time().deltaTime();
  if (GameObject* card = root.Get()) {
    Transform& t = card->transform();
    // Covers a share of the remaining gap each frame, 0.1 of it at 0.05 s, so growth slows near
    // the end. The cap at 1 stops frames longer than 0.5 s from overshooting.
    t.SetLocalScale(glm::mix(t.localScale(), m_scale, std::min(1.0f, kGrowFactor * dt)));
  }
  transform().Translate(Vec3(0, -kSinkSpeed * dt, 0));
}

void TicketController::OnMouseDown() {
  if (m_isClicked) return;
  m_isClicked = true;
  // Called before Hide, while the ticket is still active and its coupon can be copied.
  if (openTicketPanel) openTicketPanel(*this);
  Hide();
}

void TicketController::Hide() { gameObject()->SetActive(false); }

void TicketController::OnDisable() {
  m_isMove = false;
  if (Button* get = m_btnGet.Get()) get->onClick.RemoveAllListeners();
  // DropTicket switches a new ticket off before it sets ticketGenerator, so that first disabling
  // does not destroy it.
  if (ticketGenerator) GameObject::Destroy(gameObject());
}

}  // namespace pel
