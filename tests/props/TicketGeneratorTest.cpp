/*
 * A ticket stand is placed from the sample content, woken by a body arriving at it, and observed
 * frame by frame as it drops tickets. `Stand` must come before `Arrive`, because it sets the
 * `root_` that the walker is sent to. Coupons entered with `Know` are ready at once, while others
 * have to be fetched and keep their ticket inactive until then. `Watch` turns the tickets'
 * visibility into a timeline that the schedule test compares with a computed one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "props/TicketController.h"
#include "props/TicketGenerator.h"
#include "tests/props/CouponPropsFixture.h"
#include "tests/support/Loopback.h"

namespace pel {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class TicketGeneratorTest : public test::CouponPropsTest {
 protected:
  // Negative values mean "not yet": `until` stays -1 while the ticket is still out, and `point`
  // stays -1 if no drop point matches.
  struct Seen {
    double from = -1;
    double until = -1;
    int point = -1;
    int couponId = 0;
  };

  // The tests put lambdas that capture their local variables by reference into these static
  // callbacks. Clearing them keeps a later call from reaching variables that no longer exist.
  void TearDown() override {
    TicketGenerator::rainGameBegun = nullptr;
    TicketController::openTicketPanel = nullptr;
    test::CouponPropsTest::TearDown();
  }
  TicketGenerator& Stand(const std::vector<std::string>& coupons) {
    // Keeps the outer instance, since that is where the walker goes; the generator itself sits on
    // the body, which is asleep until then.
    root_ = &PlaceSample("ticket_center.pelorin", "TicketStand", "领券中心", 203, coupons);
    return *Body(*root_).GetComponent<TicketGenerator>();
  }
  void Know(int couponId, const std::string& name) {
    Coupon coupon;
    coupon.couponId = couponId;
    coupon.couponName = name;
    game_->couponDic[couponId] = coupon;
  }
  /// The tickets under the stand's ring, active or not.
  std::vector<TicketController*> Tickets(TicketGenerator& stand) const {
    std::vector<TicketController*> out;
    Transform& ring = stand.root->transform();
    for (int i = 0; i < ring.childCount(); ++i) {
      auto* ticket = ring.GetChild(i)->gameObject()->GetComponent<TicketController>();
      // A destroyed ticket can still be listed as a child, so it is filtered out here.
      if (ticket && !ticket->gameObject()->IsDestroyed()) out.push_back(ticket);
    }
    return out;
  }
  /// Runs `seconds` of 20 ms frames, noting when each ticket shows and goes, from `start`.
  void Watch(TicketGenerator& stand, double seconds, double start) {
    for (double t = 0; t < seconds; t += kFrame) {
      for (TicketController* ticket : Tickets(stand)) {
        if (!ticket->gameObject()->activeSelf()) continue;
        // Each ticket is entered once, in the first frame it is seen active, so its start time and
        // drop point are not overwritten later.
        auto known = std::find_if(seen_.begin(), seen_.end(), [&](const auto& entry) { return entry.first == ticket; });
        if (known != seen_.end()) continue;
        Seen s;
        s.from = Now() - start;
        s.couponId = ticket->couponId;
        for (size_t p = 0; p < stand.bornPoints.size(); ++p) {
          const float x = stand.bornPoints[p]->transform().position().x;
          // Only X is compared: a ticket sinks while it is out, so its height says nothing about
          // where it came from.
          if (std::abs(x - ticket->transform().position().x) < 1e-3f) s.point = static_cast<int>(p);
        }
        seen_.emplace_back(Ref<TicketController>(ticket), s);
      }
      for (auto& [ticket, s] : seen_) {
        // The reference is tested first, because a ticket may have been destroyed since the last
        // frame. Destroyed and hidden both count as gone.
        if (s.until < 0 && (!ticket || !ticket->gameObject()->activeSelf())) s.until = Now() - start;
      }
      // The frame runs after the observation, so each time is exact only to one frame of 0.02 s.
      Run(1, kFrame);
    }
  }

  GameObject* root_ = nullptr;
  std::vector<std::pair<Ref<TicketController>, Seen>> seen_;
};

TEST_F(TicketGeneratorTest, ThreePointsAndTwoCouponsDropTicketsOneSecondApartThenEveryFourCyclingTheCoupons) {
  Know(1004, "餐饮满100减20");
  Know(1005, "书店5元券");
  TicketGenerator& stand = Stand({"1004", "1005"});
  ASSERT_EQ(stand.bornPoints.size(), 3u);
  EXPECT_FALSE(stand.gameObject()->activeSelf());
  Arrive(*root_);
  // Set one frame back, so a ticket already out when the watch begins is recorded at 0.02 s,
  // within the 0.05 s tolerance of the expected 0.
  const double start = Now() - kFrame;
  Watch(stand, 21.5, start);
  struct Expected {
    double from;
    int point;
  };
  std::vector<Expected> expected;
  for (int round = 0; round < 6; ++round) {
    for (int point = 0; point < 3; ++point) {
      // Point 0 drops at 0, 4, 8 s, point 1 at 1, 5, 9 s and so on. Six rounds of three make 18
      // drops, but the last would fall at 22 s, after the watch ends, so 17 are expected.
      const double from = point + 4.0 * round;
      if (from < 21.5) expected.push_back({from, point});
    }
  }
  std::vector<Seen> seen;
  for (auto& [ticket, s] : seen_) seen.push_back(s);
  std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.from < b.from; });
  std::sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) { return a.from < b.from; });
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE("ticket " + std::to_string(i));
    EXPECT_NEAR(seen[i].from, expected[i].from, 0.05);
    EXPECT_EQ(seen[i].point, expected[i].point);
    // The coupon follows the order of all drops, not the point: the fourth ticket, at 4 s from
    // point 0, carries 1005 although that point's first one carried 1004.
    EXPECT_EQ(seen[i].couponId, i % 2 ? 1005 : 1004) << "one shared index, wrapping";
    // Tickets still out at the end have no `until` to check. With a life of 12 s the ones from 0
    // to 9 s are measured, and the one from 10 s is the first to be skipped.
    if (seen[i].from + TicketController::kLifeSeconds < 21.5) {
      EXPECT_NEAR(seen[i].until - seen[i].from, 12, 0.05);
    }
  }
  // At 21.5 s only drops later than 9.5 s are still alive: those at 10, 12, 13, 14, 16, 17, 18, 20
  // and 21 s, which makes nine.
  EXPECT_LE(Tickets(stand).size(), 9u) << "hidden tickets are destroyed";
}

TEST_F(TicketGeneratorTest, ATicketGrowsInAndSinksAtOneUnitASecond) {
  Know(1004, "餐饮满100减20");
  TicketGenerator& stand = Stand({"1004"});
  Arrive(*root_);
  TicketController& ticket = *Tickets(stand).at(0);
  const Vec3 authored = ticket.m_scale;
  const float y = ticket.transform().position().y;
  RunFor(1);
  EXPECT_NEAR(ticket.transform().position().y, y - 1, 0.03);
  const Vec3 after = ticket.root->transform().localScale();
  // Each frame closes 2 * 0.02 = 4% of the gap to the authored size, so after 50 frames 0.96^50,
  // about 0.13, of it is left and the scale is about 0.87 of `m_scale`.
  const float expected = 1 - std::pow(1 - 2 * static_cast<float>(kFrame), 50);
  EXPECT_NEAR(after.x, authored.x * expected, 0.01);
  EXPECT_EQ(ticket.m_name->text, "餐饮满100减20");
}

TEST_F(TicketGeneratorTest, AStandPutToSleepAndWokenLeavesNoFrozenTickets) {
  Know(1004, "餐饮满100减20");
  // With fetching made to fail, the ticket for 1005 stays inactive, so the stand goes to sleep
  // with both moving and waiting tickets under its ring.
  game_->apiUrl = test::RefusedBase();
  TicketGenerator& stand = Stand({"1004", "1005"});
  Arrive(*root_);
  // Long enough for the drops at 0, 1 and 2 s but not for the next one at 4 s.
  RunFor(2.5);
  ASSERT_EQ(Tickets(stand).size(), 3u) << "1005 cannot be fetched: its ticket waits, inactive";
  GameObject::Find("Walker")->transform().SetPosition({50, 0, 50});
  Run(2, kFrame);
  EXPECT_FALSE(stand.gameObject()->activeSelf());
  EXPECT_THAT(Tickets(stand), IsEmpty());
  GameObject::Find("Walker")->transform().SetPosition(root_->transform().position());
  Run(2, kFrame);
  ASSERT_TRUE(stand.gameObject()->activeSelf());
  for (TicketController* ticket : Tickets(stand)) {
    // The new ticket may carry either coupon. If it waits for 1005 it is inactive; if it is out it
    // must be moving and not hang still.
    EXPECT_TRUE(!ticket->gameObject()->activeSelf() || ticket->m_isMove) << "a ticket out is moving";
  }
  EXPECT_EQ(Tickets(stand).size(), 1u);
}

TEST_F(TicketGeneratorTest, ATicketWaitsForItsFetchedCouponAndItsFirstTapHandsItToThePanel) {
  std::vector<int> handed;
  // Records each handover, so a second tap that got through would show up as a second entry.
  TicketController::openTicketPanel = [&](TicketController& t) { handed.push_back(t.coupon.couponId); };
  TicketGenerator& stand = Stand({"1005"});
  Arrive(*root_);
  TicketController& ticket = *Tickets(stand).at(0);
  EXPECT_FALSE(ticket.gameObject()->activeSelf()) << "no tap on an empty ticket";
  RunUntil([&] { return ticket.gameObject()->activeSelf(); });
  ASSERT_TRUE(ticket.gameObject()->activeSelf());
  EXPECT_EQ(ticket.m_name->text, "书店5元券");
  EXPECT_EQ(ticket.m_price->text, "5元");
  EXPECT_EQ(ticket.m_desc->text, "领券中心 · 书店");
  EXPECT_EQ(ticket.m_useTime->text, "2025.01.01-2026.12.31");
  EXPECT_EQ(ticket.sceneId, 203);
  // The first tap hands the coupon over and hides the ticket; the second must find nothing more to
  // do.
  ticket.OnMouseDown();
  ticket.OnMouseDown();
  EXPECT_EQ(handed, std::vector<int>{1005});
  EXPECT_FALSE(ticket.gameObject()->activeSelf());
}

TEST_F(TicketGeneratorTest, AFingerDraggedAcrossTurnsTheRingFromItsSecondFrameAndNotDuringTheRainGame) {
  Know(1004, "餐饮满100减20");
  TicketGenerator& stand = Stand({"1004"});
  Arrive(*root_);
  bool rain = false;
  TicketGenerator::rainGameBegun = [&] { return rain; };
  auto yaw = [&] { return stand.root->transform().localEulerAngles().y; };
  const float before = yaw();
  world().input().TouchDown(0, {500, 900});
  Run(1, kFrame);
  EXPECT_FLOAT_EQ(yaw(), before) << "no previous position on the first frame";
  world().input().TouchMove(0, {497, 900});
  Run(1, kFrame);
  // From 500 to 497 the difference is 3, and 3 * 10 * 0.02 gives a turn of 0.6 degrees.
  EXPECT_NEAR(yaw(), before + 3 * 10 * kFrame, 1e-3) << "previous minus current, times 10 per second";
  rain = true;
  // A move of 97 would turn the ring by 19.4 degrees, so an unchanged 0.6 shows that the rain game
  // blocks the drag.
  world().input().TouchMove(0, {400, 900});
  Run(1, kFrame);
  EXPECT_NEAR(yaw(), before + 0.6f, 1e-3);
  world().input().TouchUp(0, {400, 900});
  Run(1, kFrame);
}

}  // namespace
}  // namespace pel
