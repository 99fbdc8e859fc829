/*
 * Scrolls a tall list inside a masked viewport, first by normalised position and then by touch.
 * The content is 1200 high in a viewport of 400, which leaves 800 to scroll: position 1 shows the
 * top and 0 the bottom. The drag test also checks that a press on a row ends as either a click or
 * a scroll, not both.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/UITest.h"

namespace pel {
namespace {

class ScrollRectTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* view = MakeBox("Scroll View", canvas, {100, 100, 400, 400});
    GameObject* viewport = MakeBox("Viewport", view, {0, 0, 400, 400}, false);
    viewport->AddComponent<RectMask>();
    // A list taller than the viewport, hanging from its top edge.
    GameObject* content = GameObject::Create("Content", &viewport->transform());
    content_ = content->AddComponent<RectTransform>();
    content_->anchorMin = {0, 1};
    content_->anchorMax = {1, 1};
    content_->pivot = {0.5f, 1};
    content_->sizeDelta = {0, 1200};
    // The row is the top 200 of the content. At rest the content's bottom is at 500 - 1200 = -700,
    // so the row covers 300 to 500 on the screen, where the touches begin.
    row_ = MakeBox("Row", content, {0, 1000, 400, 200});
    row_->AddComponent<Button>()->onClick.AddListener([this] { ++clicks_; });
    scroll_ = view->AddComponent<ScrollRect>();
    scroll_->contentPath = "Viewport/Content";
    scroll_->viewportPath = "Viewport";
    scroll_->horizontal = false;
    scroll_->onValueChanged.AddListener([this](Vec2 p) { heard_ = p; });
  }
  ScrollRect* scroll_ = nullptr;
  RectTransform* content_ = nullptr;
  GameObject* row_ = nullptr;
  int clicks_ = 0;
  // Starts outside the range 0 to 1, so it cannot be taken for a reported position.
  Vec2 heard_{-1, -1};
};

TEST_F(ScrollRectTest, TheNormalisedPositionMovesTheContent) {
  EXPECT_FLOAT_EQ(scroll_->normalizedPosition().y, 1) << "the content starts at its top";
  scroll_->SetNormalizedPosition({0, 0});
  EXPECT_FLOAT_EQ(content_->worldRect().y, 100) << "0: the content's bottom meets the viewport's";
  // The content's bottom runs from -700 at position 1 to 100 at position 0, so halfway is -300.
  scroll_->SetNormalizedPosition({0, 0.5f});
  EXPECT_FLOAT_EQ(content_->worldRect().y, -300);
  EXPECT_FLOAT_EQ(heard_.y, 0.5f);
  EXPECT_FLOAT_EQ(content_->worldRect().x, 100) << "content as wide as the viewport does not move sideways";
  scroll_->SetNormalizedPosition({0, 1});
  EXPECT_FLOAT_EQ(content_->anchoredPosition.y, 0);
}

TEST_F(ScrollRectTest, DraggingScrollsWithinTheContentAndTapsStillClickRows) {
  Tap({300, 450});
  EXPECT_EQ(clicks_, 1) << "a tap on a row clicks it";

  auto& input = world().input();
  input.TouchDown(0, {300, 450});
  Run(1);
  // The pointer rises 300, and 1 - 300 / 800 = 0.625. The 50 sideways is dropped because
  // horizontal is off.
  input.TouchMove(0, {350, 750});
  Run(1);
  EXPECT_FLOAT_EQ(content_->anchoredPosition.y, 300) << "the content follows the pointer up, but not sideways";
  EXPECT_NEAR(scroll_->normalizedPosition().y, 0.625f, 1e-5f);
  // This asks for 1550 in all, but the content can move only 800.
  input.TouchMove(0, {350, 2000});
  Run(1);
  EXPECT_FLOAT_EQ(content_->anchoredPosition.y, 800) << "and stops where its bottom meets the viewport's";
  EXPECT_FLOAT_EQ(heard_.y, 0);
  input.TouchUp(0, {350, 2000});
  Run(1);
  EXPECT_EQ(clicks_, 1) << "the row pressed at the start of a drag does not click";
}

}  // namespace
}  // namespace pel
