/*
 * Links a small packet to the panel beside it. Init finds the parts and connects the clicks,
 * Create shows the packet with a new text, and a tap hides it and opens the panel after a delay.
 * Init must come before Create, which otherwise has no parts to set.
 */
#include "minigames/RedPacket.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "ui/UIChildren.h"

namespace pel {

void RedPacket::Init() {
  // Has to run while btn and m_BtnBack still point at the buttons that hold the old listeners;
  // without it a repeated Init would make one tap count twice.
  Disconnect();
  img = GetComponent<Image>();
  btn = GetComponent<Button>();
  rect = GetComponent<RectTransform>();
  Transform* panel = transform().parent() ? transform().parent()->Find("RedPackagePanel") : nullptr;
  m_RedPacketPanel = panel ? panel->gameObject() : nullptr;
  m_DescText = panel ? FindInDescendants<Text>(*panel, "DescText") : nullptr;
  m_BtnBack = panel ? FindInDescendants<Button>(*panel, "BtnBack") : nullptr;
  Ref<RedPacket> self(this);
  if (Button* own = btn.Get()) m_clickId = own->onClick.AddListener([self] {
    if (self) self->OnRedPackageClick();
  });
  if (Button* back = m_BtnBack.Get()) m_backId = back->onClick.AddListener([self] {
    if (self) self->ReceiveRedPacket();
  });
}

void RedPacket::Create(const std::string& shopname) {
  if (Image* picture = img.Get()) picture->SetEnabled(true);
  if (Button* own = btn.Get()) own->SetEnabled(true);
  if (Text* desc = m_DescText.Get()) desc->text = shopname + std::to_string(Random::Range(4, 10)) + "折优惠券";
}

void RedPacket::OnRedPackageClick() {
  if (Image* picture = img.Get()) picture->SetEnabled(false);
  // With the button off, a second tap cannot queue the panel again during the delay.
  if (Button* own = btn.Get()) own->SetEnabled(false);
  Ref<GameObject> panel = m_RedPacketPanel;
  CallLater(kOpenDelay, [panel] {
    if (GameObject* p = panel.Get()) p->SetActive(true);
  });
}

void RedPacket::Disconnect() {
  if (Button* own = btn.Get(); own && m_clickId) own->onClick.RemoveListener(m_clickId);
  if (Button* back = m_BtnBack.Get(); back && m_backId) back->onClick.RemoveListener(m_backId);
  m_clickId = m_backId = 0;
}

void RedPacket::OnDestroy() { Disconnect(); }

}  // namespace pel
