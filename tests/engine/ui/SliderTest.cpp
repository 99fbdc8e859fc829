/*
 * Checks a slider's value through its setters, its fill rectangle and touches on its track. A new
 * value is rounded if asked, held within the range, reported to listeners if it changed, and shown
 * by moving the fill's anchors. The fixture collects the reported values in order, so silent and
 * repeated changes show up as missing entries.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Slider.h"
#include "tests/engine/ui/UITest.h"

namespace pel {
namespace {

using ::testing::ElementsAre;

class SliderTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* bar = MakeBox("Bar", canvas, {100, 100, 400, 40});
    GameObject* area = MakeBox("Fill Area", bar, {0, 0, 400, 40}, false);
    // The fill has no size of its own, so its width comes from its anchors within the area.
    MakeBox("Fill", area, {0, 0, 0, 0});
    slider_ = bar->AddComponent<Slider>();
    slider_->fillRectPath = "Fill Area/Fill";
    slider_->onValueChanged.AddListener([this](float v) { heard_.push_back(v); });
  }
  Slider* slider_ = nullptr;
  std::vector<float> heard_;
};

TEST_F(SliderTest, TheValueIsKeptWithinItsRange) {
  struct Case {
    const char* what;
    float min, max;
    bool whole;
    float set, expected;
  };
  const Case cases[] = {
      {"above the range", 0, 1, false, 1.5f, 1},
      {"below the range", 0, 1, false, -0.2f, 0},
      {"inside", 0, 1, false, 0.25f, 0.25f},
      {"whole numbers round down", 0, 10, true, 3.4f, 3},
      {"whole numbers round up", 0, 10, true, 3.6f, 4},
      {"a reversed range", 10, 0, false, 12, 10},
      {"NaN counts as the minimum", 2, 5, false, std::nanf(""), 2},
      {"rounding never leaves the range", 0.2f, 0.8f, true, 0.7f, 0.8f},
  };
  // Rounding comes before the limit: 0.7 becomes 1 and is then held to 0.8, even though that is
  // not whole. With the range given as 10 to 0, the value 12 is held to the larger end, 10.
  for (const auto& c : cases) {
    // Rounding off and a wide range clear the last case's settings before the new limits go in.
    slider_->SetWholeNumbers(false);
    slider_->SetMinValue(-1000);
    slider_->SetMaxValue(1000);
    slider_->SetMinValue(c.min);
    slider_->SetMaxValue(c.max);
    slider_->SetWholeNumbers(c.whole);
    slider_->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider_->value(), c.expected) << c.what;
  }
}

TEST_F(SliderTest, ChangesAreHeardOnceAndShownByTheFill) {
  slider_->SetValue(0.5f);
  slider_->SetValue(0.5f);
  slider_->SetValue(2);
  slider_->SetValueWithoutNotify(0.75f);
  // The silent 0.75 is not in the list, but it is the value this lower maximum pulls down to 0.5.
  // The repeated 0.5 above is not heard either, and 2 is heard as 1.
  slider_->SetMaxValue(0.5f);
  EXPECT_THAT(heard_, ElementsAre(0.5f, 1, 0.5f)) << "lowering the maximum pulls the value down, and says so";
  EXPECT_FLOAT_EQ(slider_->normalizedValue(), 1);

  // The value stays 0.5, now a quarter of the range 0 to 2, and a quarter of the 400 wide area is
  // 100.
  slider_->SetMaxValue(2);
  auto* fill = slider_->fillRect();
  ASSERT_NE(fill, nullptr);
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.25f) << "the fill spans from the start to the value";
  EXPECT_FLOAT_EQ(fill->worldRect().width, 100);
  slider_->direction = SliderDirection::RightToLeft;
  // 1.5 of 2 is 0.75, measured from the right, so the fill starts at 1 - 0.75 = 0.25.
  slider_->SetValue(1.5f);
  EXPECT_FLOAT_EQ(fill->anchorMin.x, 0.25f);
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 1);
}

TEST_F(SliderTest, PressingAndDraggingAlongItSetsTheValue) {
  auto& input = world().input();
  // The track runs from x 100 to 500, so (200 - 100) / 400 = 0.25.
  input.TouchDown(0, {200, 120});
  Run(1);
  EXPECT_FLOAT_EQ(slider_->value(), 0.25f) << "a press a quarter along the track";
  // (400 - 100) / 400 = 0.75. The pointer is now well above the bar, but the drag that began on it
  // goes on.
  input.TouchMove(0, {400, 300});
  Run(1);
  EXPECT_FLOAT_EQ(slider_->value(), 0.75f) << "dragging follows the pointer along the track only";
  input.TouchMove(0, {900, 120});
  Run(1);
  EXPECT_FLOAT_EQ(slider_->value(), 1) << "beyond the end stays at the end";
  input.TouchUp(0, {900, 120});
  Run(1);

  slider_->interactable = false;
  Tap({200, 120});
  EXPECT_FLOAT_EQ(slider_->value(), 1) << "a slider that is not interactable ignores the pointer";
}

}  // namespace
}  // namespace pel
