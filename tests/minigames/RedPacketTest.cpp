/*
 * Checks the shop's red packet: the discount text it draws for a shop name, and that a tap hides
 * it at once and opens its panel a quarter of a second later.
 */
#include <gtest/gtest.h>

#include <set>

#include "minigames/RedPacket.h"
#include "tests/minigames/GameFixture.h"

namespace pel {
namespace {

class RedPacketTest : public test::GameFixture {};

TEST_F(RedPacketTest, ShowsADiscountOfFourToNineTenthsAndOpensItsPanelAQuarterSecondAfterATap) {
  At("UIStorePanel").SetActive(true);
  GameObject& view = At("UIStorePanel/RedPackage");
  view.SetActive(true);
  auto* packet = view.AddComponent<RedPacket>();
  packet->Init();
  // A set drops repeats, leaving the distinct texts. If draws are random and even, sixty of them
  // miss one of the six discounts with a chance of about 6 * (5/6)^60, or 0.0001.
  std::set<std::string> texts;
  for (int i = 0; i < 60; ++i) {
    packet->Create("免税店");
    texts.insert(packet->m_DescText->text);
  }
  EXPECT_EQ(texts, (std::set<std::string>{"免税店4折优惠券", "免税店5折优惠券", "免税店6折优惠券", "免税店7折优惠券",
                                          "免税店8折优惠券", "免税店9折优惠券"}));
  EXPECT_TRUE(packet->img->enabled());
  packet->btn->Press();
  EXPECT_FALSE(packet->img->enabled());
  EXPECT_FALSE(packet->btn->enabled());
  Run(0.24);
  EXPECT_FALSE(Shown("UIStorePanel/RedPackagePanel"));
  Run(0.02);
  EXPECT_TRUE(Shown("UIStorePanel/RedPackagePanel"));
}

}  // namespace
}  // namespace pel
