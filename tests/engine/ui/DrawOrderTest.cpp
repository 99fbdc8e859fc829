/*
 * Checks that drawing and hit testing agree on which UI graphic lies on top. CollectDrawOrder
 * lists graphics from back to front, and Raycast should pick the topmost raycast target at a
 * point, so the tests list names, probe points, change the hierarchy, the canvas orders or the
 * masks, and probe again. No frame is run by the tests in between, so both results have to follow
 * the present state of the objects.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/DrawOrder.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UITest.h"

namespace pel {
namespace {

using ::testing::ElementsAre;

class DrawOrderTest : public test::UITest {
 protected:
  std::vector<std::string> DrawnNames() {
    std::vector<DrawItem> items;
    CollectDrawOrder(items);
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item.graphic->gameObject()->name());
    return names;
  }
  std::string HitAt(Vec2 p) {
    GameObject* hit = events_->Raycast(p);
    return hit ? hit->name() : "none";
  }
};

TEST_F(DrawOrderTest, LaterSiblingsDrawOnTopAndAreHitFirst) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* back = MakeBox("Back", canvas, {0, 0, 500, 500});
  // Front spans 100 to 600 both ways and FrontChild 100 to 150, so (120, 120) lies in all three
  // boxes, (300, 300) in two and (50, 50) in Back alone.
  GameObject* front = MakeBox("Front", canvas, {100, 100, 500, 500});
  MakeBox("FrontChild", front, {0, 0, 50, 50});
  EXPECT_THAT(DrawnNames(), ElementsAre("Back", "Front", "FrontChild"));
  EXPECT_EQ(HitAt({120, 120}), "FrontChild") << "a child draws over its parent";
  EXPECT_EQ(HitAt({300, 300}), "Front");
  EXPECT_EQ(HitAt({50, 50}), "Back");
  EXPECT_EQ(HitAt({700, 700}), "none");

  front->GetComponent<Image>()->raycastTarget = false;
  EXPECT_EQ(HitAt({300, 300}), "Back") << "a graphic that is no raycast target is passed through";
  front->GetComponent<Image>()->raycastTarget = true;
  front->transform().SetAsFirstSibling();
  EXPECT_EQ(HitAt({300, 300}), "Back") << "moving it first in the hierarchy puts it below";
  front->SetActive(false);
  EXPECT_THAT(DrawnNames(), ElementsAre("Back"));
  back->GetComponent<Image>()->SetEnabled(false);
  EXPECT_EQ(HitAt({300, 300}), "none") << "a disabled graphic is neither drawn nor hit";
}

TEST_F(DrawOrderTest, CanvasesDrawBySortingOrderAndAnOverridingCanvasLiftsOneElement) {
  GameObject* overlay = MakeCanvas("Overlay", 5);
  MakeBox("Toast", overlay, {0, 0, 1080, 300});
  GameObject* game = MakeCanvas("Game", 0);
  GameObject* piece1 = MakeBox("Piece1", game, {0, 0, 300, 300});
  GameObject* piece2 = MakeBox("Piece2", game, {200, 0, 300, 300});
  MakeBox("Frame", game, {0, 0, 1080, 1000});
  for (GameObject* piece : {piece1, piece2}) {
    auto* own = piece->AddComponent<Canvas>();
    own->overrideSorting = true;
    // Order 4 puts both pieces above the rest of Game, at 0, and below Overlay, at 5. They overlap
    // from x = 200 to 300.
    own->sortingOrder = 4;
  }
  // The box already has an Image, so the added Text gives Label two entries in the list.
  MakeBox("Label", piece1, {0, 0, 100, 100})->AddComponent<Text>();

  EXPECT_THAT(DrawnNames(), ElementsAre("Frame", "Piece1", "Label", "Label", "Piece2", "Toast"))
      << "each graphic of an object is drawn, layers by order, equal orders in scene order";
  EXPECT_EQ(HitAt({250, 500}), "Frame");
  EXPECT_EQ(HitAt({250, 200}), "Toast") << "the canvas with the higher order is on top";

  overlay->SetActive(false);
  EXPECT_EQ(HitAt({250, 200}), "Piece2") << "equal orders: the later canvas in the scene wins";
  piece1->GetComponent<Canvas>()->sortingOrder = 10;
  EXPECT_EQ(HitAt({250, 200}), "Piece1") << "raising a piece's order lifts it above the others";
  EXPECT_EQ(HitAt({50, 50}), "Label") << "its children go with it";

  // Piece1 falls back to Game's order 0, where Frame is a later sibling and covers it; its own
  // order of 10 no longer counts.
  piece1->GetComponent<Canvas>()->overrideSorting = false;
  EXPECT_THAT(DrawnNames(), ElementsAre("Piece1", "Label", "Label", "Frame", "Piece2"));
  EXPECT_EQ(HitAt({50, 50}), "Frame") << "without the override the piece draws in its place in the hierarchy";

  game->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_TRUE(DrawnNames().empty()) << "a disabled root canvas draws nothing, nested canvases included";
}

TEST_F(DrawOrderTest, AMaskClipsDrawingAndHitsToItsRectangle) {
  GameObject* canvas = MakeCanvas("Canvas");
  MakeBox("Below", canvas, {0, 0, 1080, 2340});
  GameObject* viewport = MakeBox("Viewport", canvas, {100, 100, 400, 400}, false);
  viewport->AddComponent<RectMask>();
  GameObject* content = MakeBox("Content", viewport, {0, -800, 400, 1200}, false);
  GameObject* inner = MakeBox("InnerMask", content, {0, 900, 200, 300}, false);
  inner->AddComponent<RectMask>();
  // On screen the viewport spans 100 to 500 both ways. Content starts at y = 100 - 800 = -700, so
  // InnerMask runs from y = -700 + 900 = 200 to 500, with x from 100 to 300. Row spans x = 100 to
  // 500 and y = 200 to 1400, so it sticks out of both masks.
  MakeBox("Row", inner, {0, 0, 400, 1200});

  std::vector<DrawItem> items;
  CollectDrawOrder(items);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(items[0].clipped);
  EXPECT_TRUE(items[1].clipped);
  EXPECT_EQ(items[1].clip.x, 100);
  EXPECT_EQ(items[1].clip.width, 200) << "nested masks clip to their overlap";
  EXPECT_EQ(items[1].clip.height, 300);

  EXPECT_EQ(HitAt({150, 300}), "Row");
  EXPECT_EQ(HitAt({350, 300}), "Below") << "outside the inner mask the row is not hit";
  EXPECT_EQ(HitAt({150, 600}), "Below") << "the row reaches above the viewport but is clipped there";
  // Both masks end at y = 500, so both have to be off before Row is hit at 600.
  viewport->GetComponent<RectMask>()->SetEnabled(false);
  inner->GetComponent<RectMask>()->SetEnabled(false);
  EXPECT_EQ(HitAt({150, 600}), "Row");
}

}  // namespace
}  // namespace pel
