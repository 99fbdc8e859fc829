/*
 * Checks the rectangle arithmetic of the UI: anchors, pivot and size within a parent, then
 * nesting, scale, canvas scaling and sizes taken from pictures. Expected screen rectangles are x,
 * y, width and height in pixels, with the origin at the bottom left and y pointing up, on a 1080 x
 * 2340 screen unless a test changes it. The tests set fields and read rectangles back without
 * running a frame, so the results must follow the fields at once.
 */
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/ui/UITest.h"

namespace pel {
namespace {

// Compares within a hundredth of a pixel, since scaled positions are floating point; the optional
// text names the case in a failure.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what = {}) {
  EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
  EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
  EXPECT_NEAR(actual.width, expected.width, 0.01f) << what;
  EXPECT_NEAR(actual.height, expected.height, 0.01f) << what;
}

class RectTransformTest : public test::UITest {};

struct Placement {
  const char* what;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect screen;
};

// The size is the anchors' span of the parent plus sizeDelta, and anchoredPosition moves the pivot
// from its matching point in that span. For the top bar the span is 1080 x 0, so the size is 1080
// x 200; the pivot on the top edge sits at 2340 - 50 = 2290, which puts the bottom at 2090.
TEST_F(RectTransformTest, AnchorsPivotAndSizePlaceTheRectangleInItsParent) {
  const Placement cases[] = {
      {"centred point anchor", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 1120, 200, 100}},
      {"top left corner", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {100, 50}, {20, 2260, 100, 50}},
      {"bottom right, pivot at its corner", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 100}, {970, 10, 100, 100}},
      {"full stretch with a 20 px margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {20, 20, 1040, 2300}},
      {"top bar stretched across", {0, 1}, {1, 1}, {0.5f, 1}, {0, -50}, {0, 200}, {0, 2090, 1080, 200}},
      {"stretch with the pivot off centre", {0, 0}, {1, 0}, {0, 0}, {0, 0}, {-80, 300}, {0, 0, 1000, 300}},
  };
  GameObject* canvas = MakeCanvas("Canvas");
  auto* rt = GameObject::Create("Box", &canvas->transform())->AddComponent<RectTransform>();
  // One rectangle serves all cases, so each case sets all five fields and nothing is left over
  // from the one before.
  for (const auto& c : cases) {
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.anchoredPosition;
    rt->sizeDelta = c.sizeDelta;
    ExpectRect(rt->worldRect(), c.screen, c.what);
    // rect() is in layout units; they equal pixels here because the canvas is at scale 1.
    EXPECT_FLOAT_EQ(rt->rect().width, c.screen.width) << c.what;
    EXPECT_FLOAT_EQ(rt->rect().height, c.screen.height) << c.what;
  }
}

TEST_F(RectTransformTest, NestedRectanglesFollowTheirParentAndItsScale) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* bar = MakeBox("Bar", canvas, {100, 200, 400, 100}, false);
  auto* icon = MakeBox("Icon", bar, {10, 20, 30, 40}, false)->GetComponent<RectTransform>();
  ExpectRect(icon->worldRect(), {110, 220, 30, 40});

  bar->GetComponent<RectTransform>()->anchoredPosition.y -= 50;
  ExpectRect(icon->worldRect(), {110, 170, 30, 40}, "moving the parent moves the child");

  // The bar now stands at (100, 150). The icon's offset (10, 20) doubles to (20, 40), which gives
  // (120, 190), and its size doubles to 60 x 80.
  bar->transform().SetLocalScale({2, 2, 1});
  ExpectRect(icon->worldRect(), {120, 190, 60, 80}, "the parent's scale turns about its pivot (its bottom left)");
  EXPECT_FLOAT_EQ(icon->rect().width, 30) << "the layout size does not change with scale";
  // A pointer movement in pixels is divided by the scale of 2, so a dragged object keeps up with
  // the pointer.
  EXPECT_EQ(icon->ScreenToAnchoredDelta({20, -10}), Vec2(10, -5));

  canvas->transform().SetLocalScale({0, 0, 1});
  EXPECT_EQ(icon->worldRect().width, 0) << "a canvas scaled to 0 hides everything on it";
}

TEST_F(RectTransformTest, CanvasScalesTheReferenceResolutionToTheScreen) {
  GameObject* canvasObject = MakeCanvas("Canvas");
  auto* canvas = canvasObject->GetComponent<Canvas>();
  auto* root = canvasObject->GetComponent<RectTransform>();
  auto* picture = GameObject::Create("Picture", &canvasObject->transform())->AddComponent<RectTransform>();
  // Only the size is set, so the default anchors and pivot centre it: (1080 - 1040) / 2 = 20 and
  // (2340 - 520) / 2 = 910.
  picture->sizeDelta = {1040, 520};

  ExpectRect(picture->worldRect(), {20, 910, 1040, 520}, "a 1080 x 2340 screen shows the reference as is");

  // 540 / 1080 gives a scale of 0.5, which halves the picture on screen but not in layout units.
  world().input().SetScreenSize(540, 1170);
  ExpectRect(root->worldRect(), {0, 0, 540, 1170}, "a root canvas covers the screen");
  EXPECT_FLOAT_EQ(root->rect().width, 1080) << "in layout units the canvas keeps the reference size";
  ExpectRect(picture->worldRect(), {10, 455, 520, 260}, "half the screen, half the pixels");
  EXPECT_FLOAT_EQ(picture->rect().width, 1040);

  struct Match {
    float match;
    float canvasWidth;
  };
  // On this square screen the width asks for scale 1 and the height for 1080 / 2340 = 0.4615.
  // Match 0 takes the first, match 1 the second. Match 0.5 takes their geometric mean, 0.679, so
  // the canvas is 1080 / 0.679, about 1590 units wide; a plain average would give about 1478.
  world().input().SetScreenSize(1080, 1080);
  for (const Match m : {Match{0, 1080}, Match{1, 2340}, Match{0.5f, 1589.8f}}) {
    canvas->matchWidthOrHeight = m.match;
    EXPECT_NEAR(root->rect().width, m.canvasWidth, 0.5f) << "match " << m.match;
  }

  // The reference resolution no longer counts: 1080 / 2 = 540 units. The picture is 1040 * 2 =
  // 2080 pixels wide around the centre at 540, so it starts at -500.
  canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
  canvas->scaleFactor = 2;
  EXPECT_FLOAT_EQ(root->rect().width, 540);
  ExpectRect(picture->worldRect(), {-500, 20, 2080, 1040});
}

TEST_F(RectTransformTest, SetSizeWithCurrentAnchorsKeepsTheAnchors) {
  GameObject* canvas = MakeCanvas("Canvas");
  auto* rt = GameObject::Create("Strip", &canvas->transform())->AddComponent<RectTransform>();
  rt->anchorMin = {0.25f, 0};
  rt->anchorMax = {0.75f, 0};
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 430);
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 60);
  EXPECT_FLOAT_EQ(rt->rect().width, 430);
  EXPECT_FLOAT_EQ(rt->rect().height, 60);
  // The anchors already span half of 1080, which is 540, so a width of 430 needs a sizeDelta of
  // -110.
  EXPECT_FLOAT_EQ(rt->sizeDelta.x, 430 - 540);
  EXPECT_EQ(rt->anchorMin, Vec2(0.25f, 0));
  EXPECT_EQ(rt->anchorMax, Vec2(0.75f, 0));
}

TEST_F(RectTransformTest, NativeSizeIsThePicturesPixelSize) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* icon = MakeBox("Icon", canvas, {0, 0, 10, 10});
  auto* image = icon->GetComponent<Image>();
  image->SetNativeSize();
  EXPECT_EQ(icon->GetComponent<RectTransform>()->sizeDelta, Vec2(10, 10)) << "no sprite: nothing changes";
  image->sprite = std::make_shared<Sprite>(Sprite{"part", Texture::Solid(256, 256, 0xFFFFFFFF), {0, 0, 64, 48}});
  image->SetNativeSize();
  EXPECT_EQ(icon->GetComponent<RectTransform>()->rect().size(), Vec2(64, 48)) << "the sprite's part, not the texture";

  auto* advert = GameObject::Create("BG", &canvas->transform())->AddComponent<RectTransform>();
  advert->anchorMin = {0, 0};
  advert->anchorMax = {1, 1};
  auto* raw = advert->gameObject()->AddComponent<RawImage>();
  raw->texture = Texture::Solid(800, 600, 0xFFFFFFFF);
  // Half of the 800 pixel width is shown, so the native width is 400.
  raw->uvRect = {0, 0, 0.5f, 1};
  raw->SetNativeSize();
  EXPECT_EQ(advert->rect().size(), Vec2(400, 600)) << "a stretched rectangle is pinned first";
  // With anchorMax brought down to anchorMin the span is zero, and sizeDelta alone gives the size.
  EXPECT_EQ(advert->anchorMax, Vec2(0, 0));
}

}  // namespace
}  // namespace pel
