#pragma once
// The ticket stand: while the user stands near, each born point drops a coupon ticket every 4 s
// (the points starting 1 s apart), cycling through the stand's coupons; a finger dragged across
// the screen turns the ring that carries them.
#include <functional>
#include <optional>
#include <vector>

#include "props/PropControllerBase.h"

namespace pel {

class TicketController;

class TicketGenerator : public PropControllerBase {
 public:
  static constexpr double kPointDelaySeconds = 1;
  static constexpr double kTicketSeconds = 4;

  /// Makes the tag "TicketCenter" place this behaviour.
  static void Register();
  /// Whether the red packet rain game has begun (the ring then stays still); set by the module.
  static inline std::function<bool()> rainGameBegun;

  /// The child "Root", a ring that carries the tickets.
  Ref<GameObject> root;
  /// The ticket every new one is copied from: the child "TicketController".
  Ref<TicketController> ticketPrefab;
  /// The children of the ring's first child, in order.
  std::vector<Ref<GameObject>> bornPoints;
  bool canRotate = false;
  /// Degrees per screen pixel and second.
  float m_speed = 10;
  /// The next coupon shown; wraps at the end of the list.
  int couponIndex = 0;
  /// The finger's position in the previous frame; none on a touch's first frame.
  std::optional<Vec2> m_prevPos;

  /// Finds the ring, the ticket template and the born points, then sleeps.
  void Init() override;
  /// Wakes; with coupons, starts dropping tickets and lets the ring turn.
  void EnterPropArea() override;
  /// Stops turning and sleeps (its routines stop).
  void ExitPropArea() override;
  /// Starts one ticket loop per born point, 1 s apart.
  Routine BeginGenerator();
  /// Turns the ring with a finger's horizontal movement.
  void Update() override;
  /// Asleep, whatever switched it off: tickets still out go.
  void OnDisable() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<TicketGenerator>(*this); }

 private:
  Routine TicketLoop(int point);
  void DropTicket(const GameObject& point);
  std::vector<Ref<GameObject>> m_tickets;
};

}  // namespace pel
