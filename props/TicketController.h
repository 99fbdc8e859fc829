#pragma once
// One coupon ticket of a ticket stand: it grows in, sinks for 12 s and goes; the first tap
// opens the ticket panel with it. A ticket is destroyed once hidden.
#include <functional>

#include "backend/BackendRecords.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace pel {

class TicketGenerator;

class TicketController : public Behaviour<TicketController> {
 public:
  static constexpr double kLifeSeconds = 12;
  static constexpr float kGrowFactor = 2;
  /// Units per second.
  static constexpr float kSinkSpeed = 1;

  /// Opens the ticket panel with a tapped ticket; set by the ticket panel. The ticket hides and
  /// is destroyed at the end of the frame, so the panel copies what it keeps. Unset, a tap only
  /// hides the ticket.
  static inline std::function<void(TicketController&)> openTicketPanel;

  int couponId = 0;
  int sceneId = 0;
  Ref<TicketGenerator> ticketGenerator;
  Coupon coupon;
  Ref<Text> m_name;
  Ref<Text> m_price;
  Ref<Text> m_desc;
  Ref<Text> m_useTime;
  Ref<Button> m_btnGet;
  /// The card: the first child.
  Ref<GameObject> root;
  /// The card's authored scale.
  Vec3 m_scale{1, 1, 1};
  bool m_isMove = false;
  bool m_isClicked = false;

  /// Fills the card with `coupon` (texts added where the model has none); "BtnGet" hides it.
  void Init(const Coupon& coupon);
  /// Grows the card from nothing while sinking; hidden 12 s later.
  void Move();
  void Update() override;
  void OnMouseDown() override;
  /// Stops moving, drops the button handler, and goes for good (an instance of a stand).
  void OnDisable() override;

 private:
  void Hide();
};

}  // namespace pel
