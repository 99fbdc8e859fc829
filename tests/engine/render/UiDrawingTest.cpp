/*
 * Draws small UI layouts over a 3D view into a texture and checks chosen pixels, or counts of
 * drawn pixels, in it. A test makes a camera and a canvas, hangs rectangles with images, masks or
 * texts on the canvas, and calls Screen, which renders the lot. Layout units are pixels and y
 * grows upwards in the layout and in the pixel reads alike, so a rectangle's numbers can be
 * compared directly with a read position. A later change to an object shows only in a newly
 * rendered texture.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "tests/engine/render/RenderTest.h"

namespace pel {
namespace {

class UiDrawingTest : public test::RenderTest {
 protected:
  /// A root canvas whose layout units are screen pixels.
  static GameObject* MakeCanvas(int sortingOrder = 0) {
    GameObject* go = GameObject::Create("Canvas");
    go->AddComponent<RectTransform>();
    auto* canvas = go->AddComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    canvas->sortingOrder = sortingOrder;
    return go;
  }
  /// A rectangle at `r` (pixels from the parent's bottom left).
  static GameObject* MakeRect(GameObject* parent, Rect r) {
    GameObject* go = GameObject::Create("Rect", &parent->transform());
    auto* rt = go->AddComponent<RectTransform>();
    // With both anchors and the pivot at zero, the anchored position is the rectangle's own bottom
    // left corner and the size delta is its full size. Tests that move the pivot afterwards must
    // set the position again to keep the rectangle in place.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = r.min();
    rt->sizeDelta = r.size();
    return go;
  }
  static Image* MakeImage(GameObject* parent, Rect r, Vec4 colour) {
    auto* image = MakeRect(parent, r)->AddComponent<Image>();
    image->color = colour;
    return image;
  }
  std::shared_ptr<Texture> Screen(Camera* camera) {
    ViewOptions ui;
    ui.ui = true;
    return renderer_->RenderCamera(*camera, kWidth, kHeight, ui);
  }
  /// Pixels in `r` that differ from the clear colour.
  static int Inked(const Texture& t, Rect r) {
    // Looks at the red channel alone, so pure green or blue would count as empty; it suits the
    // light text drawn here. The upper edges are exclusive: {0, 80, 160, 40} covers x 0 to 159 and
    // y 80 to 119. Nothing is clipped, so `r` must lie inside the texture.
    int count = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) count += At(t, x, y)[0] > 60;
    }
    return count;
  }
};

TEST_F(UiDrawingTest, CanvasesDrawOverTheSceneInSortingOrderAndInsideTheirMasks) {
  MakeCube("Red", {0, 0, 3}, 1, {1, 0, 0, 1});
  Camera* camera = MakeCamera();
  GameObject* low = MakeCanvas(0);
  GameObject* high = MakeCanvas(5);
  // Made first but sorted above: the green bar covers the blue one where they cross.
  MakeImage(high, {0, 50, 60, 20}, {0, 1, 0, 1});
  MakeImage(low, {0, 0, 40, 120}, {0, 0, 1, 1});
  GameObject* mask = MakeRect(low, {100, 0, 30, 120});
  mask->AddComponent<RectMask>();
  // Reaches past the mask on both sides: it starts at 100 - 20 = 80 and ends at 150, while the
  // mask spans 100 to 130. The reads at x 90 and 140 therefore hit the image's own area, and black
  // there proves clipping.
  MakeImage(mask, {-20, 0, 70, 10}, {1, 1, 1, 1});

  auto screen = Screen(camera);
  ASSERT_TRUE(screen);
  EXPECT_EQ(At(*screen, 80, 60), (test::Rgba{255, 0, 0, 255})) << "the scene where no UI covers it";
  EXPECT_EQ(At(*screen, 20, 20), (test::Rgba{0, 0, 255, 255})) << "the blue bar over the cube";
  EXPECT_EQ(At(*screen, 20, 60), (test::Rgba{0, 255, 0, 255})) << "the higher canvas on top";
  EXPECT_EQ(At(*screen, 50, 60), (test::Rgba{0, 255, 0, 255}));
  EXPECT_EQ(At(*screen, 110, 5), (test::Rgba{255, 255, 255, 255})) << "inside the mask";
  EXPECT_EQ(At(*screen, 90, 5), (test::Rgba{0, 0, 0, 255})) << "left of the mask";
  EXPECT_EQ(At(*screen, 140, 5), (test::Rgba{0, 0, 0, 255})) << "right of the mask";
}

TEST_F(UiDrawingTest, SlicedImagesKeepTheirBordersAndRawImagesShowTheirPart) {
  Camera* camera = MakeCamera();
  GameObject* canvas = MakeCanvas();
  // 8 x 8: a red border of 2 pixels round a green middle.
  auto frame = Texture::Solid(8, 8, 0xff0000ff);
  for (int y = 2; y < 6; ++y) {
    // Four bytes a pixel, eight pixels a row: pixel (2, 2) starts at byte (2 * 8 + 2) * 4 = 72.
    // Only red and green are rewritten; blue is already 0 and alpha already 255.
    for (int x = 2; x < 6; ++x) frame->pixels[(y * 8 + x) * 4] = 0, frame->pixels[(y * 8 + x) * 4 + 1] = 255;
  }
  auto sprite = Sprite::FromTexture(frame);
  sprite->border = {2, 2, 2, 2};
  for (auto [type, y] : {std::pair{Image::Type::Sliced, 0}, std::pair{Image::Type::Simple, 60}}) {
    Image* image = MakeImage(canvas, {0, static_cast<float>(y), 80, 40}, {1, 1, 1, 1});
    image->sprite = sprite;
    image->type = type;
  }
  // 8 x 8: the top-left quarter red, the rest blue.
  auto quarters = Texture::Solid(8, 8, 0x0000ffff);
  for (int y = 0; y < 4; ++y) {
    // The length is given because the literal holds zero bytes, at which a string copy would stop.
    for (int x = 0; x < 4; ++x) std::memcpy(quarters->pixels.data() + (y * 8 + x) * 4, "\xff\x00\x00\xff", 4);
  }
  auto* raw = MakeRect(canvas, {100, 0, 40, 40})->AddComponent<RawImage>();
  raw->texture = quarters;
  // Rows of pixel data run from the top down but v runs from the bottom up, so the rows 0 to 3
  // filled above are found at v 0.5 to 1.
  raw->uvRect = {0, 0.5f, 0.5f, 0.5f};  // the top-left quarter alone
  // The whole picture upside down (scaled -1 about its middle), as layouts flip pictures.
  GameObject* flipped = MakeRect(canvas, {100, 60, 40, 40});
  flipped->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
  // The pivot is now the centre, so the position moves by half the size, from (100, 60) to (120,
  // 80), and the rectangle still covers 100 to 140 by 60 to 100. Mirroring about any other pivot
  // would move it away.
  flipped->GetComponent<RectTransform>()->anchoredPosition = {120, 80};
  flipped->transform().SetLocalScale({1, -1, 1});
  flipped->AddComponent<RawImage>()->texture = quarters;

  auto screen = Screen(camera);
  ASSERT_TRUE(screen);
  EXPECT_EQ(Hue(At(*screen, 10, 20)), "-g-") << "a sliced border stays 2 pixels wide";
  EXPECT_EQ(Hue(At(*screen, 0, 20)), "r--");
  // Stretched to 80 pixels, each of the 8 columns is 10 wide, so the 2-pixel border covers x 0 to
  // 19. The same x is already green in the sliced image.
  EXPECT_EQ(Hue(At(*screen, 10, 80)), "r--") << "a simple image stretches its border too";
  EXPECT_EQ(Hue(At(*screen, 40, 80)), "-g-");
  for (int x : {104, 136}) {
    // The four points lie 4 pixels in from the corners; with the whole picture shown, three of
    // them would be blue.
    for (int y : {4, 36}) EXPECT_EQ(Hue(At(*screen, x, y)), "r--") << "only the picture's top-left quarter, over the whole rectangle";
  }
  EXPECT_EQ(Hue(At(*screen, 105, 65)), "r--") << "flipped: the top-left quarter at the bottom left";
  EXPECT_EQ(Hue(At(*screen, 105, 95)), "--b");
}

TEST_F(UiDrawingTest, ChineseTextsDrawTheirGlyphsAndMissingOnesAreSkipped) {
  Camera* camera = MakeCamera();
  GameObject* canvas = MakeCanvas();
  auto write = [&](const std::string& words, Rect r) {
    auto* text = MakeRect(canvas, r)->AddComponent<Text>();
    text->text = words;
    text->fontSize = 20;
    text->alignment = TextAnchor::MiddleCenter;
  };
  write("欢迎光临", {0, 80, 160, 40});
  // An emoji and a private-use character that no font here has, between two known ones.
  write("登\xF0\x9F\x98\x80\xEE\x80\x80机", {0, 0, 160, 40});
  auto screen = Screen(camera);
  ASSERT_TRUE(screen);
  int welcome = Inked(*screen, {0, 80, 160, 40});
  // A glyph at size 20 has a cell of about 400 pixels, so 40 each is a low bar that does not
  // depend on exact glyph shapes.
  EXPECT_GT(welcome, 4 * 40) << "four glyphs of ink";
  EXPECT_EQ(Inked(*screen, {0, 0, 30, 40}), 0) << "centred, so nothing at the far left";
  int boarding = Inked(*screen, {0, 0, 160, 40});
  EXPECT_GT(boarding, 2 * 40) << "the two known glyphs still drawn";
  EXPECT_EQ(Inked(*screen, {0, 40, 160, 40}), 0) << "nothing between the texts";
}

TEST_F(UiDrawingTest, AnOverflowingTextStaysOnOneLinePastItsRectangle) {
  Camera* camera = MakeCamera();
  GameObject* canvas = MakeCanvas();
  // Four glyphs of about 20 pixels need 80, but the rectangle is 60 wide: three fit and the fourth
  // falls at x 60 to 80, or on a second line when wrapping.
  for (auto [y, mode] : {std::pair{80.0f, HorizontalWrapMode::Overflow}, std::pair{10.0f, HorizontalWrapMode::Wrap}}) {
    auto* text = MakeRect(canvas, {0, y, 60, 30})->AddComponent<Text>();
    text->text = "拿铁好喝";
    text->fontSize = 20;
    text->alignment = TextAnchor::MiddleLeft;
    text->horizontalOverflow = mode;
  }
  auto screen = Screen(camera);
  ASSERT_TRUE(screen);
  EXPECT_GT(Inked(*screen, {60, 80, 40, 30}), 20) << "the fourth glyph runs on past the edge";
  EXPECT_EQ(Inked(*screen, {0, 55, 160, 22}), 0) << "no second line";
  // This area reaches 10 pixels above and below the rectangle, since two lines of size 20 can
  // stand taller than its 30 pixels.
  EXPECT_GT(Inked(*screen, {0, 0, 60, 50}), 20);
  EXPECT_EQ(Inked(*screen, {60, 0, 40, 50}), 0) << "a wrapping text breaks instead";
}

TEST_F(UiDrawingTest, ATurnedImageTurnsAboutItsPivot) {
  Camera* camera = MakeCamera();
  GameObject* canvas = MakeCanvas();
  // A bar 80 x 10 centred at (80, 60), turned a quarter: it stands upright.
  Image* bar = MakeImage(canvas, {40, 55, 80, 10}, {1, 1, 0, 1});
  bar->rectTransform()->pivot = {0.5f, 0.5f};
  bar->rectTransform()->anchoredPosition = {80, 60};
  auto screen = Screen(camera);
  EXPECT_EQ(Hue(At(*screen, 110, 60)), "rg-") << "lying flat";
  EXPECT_EQ(Hue(At(*screen, 80, 90)), "---");
  // The bar covered x 40 to 120 and y 55 to 65; turned about (80, 60) it covers x 75 to 85 and y
  // 20 to 100.
  bar->transform().SetLocalEulerAngles({0, 0, 90});
  screen = Screen(camera);
  EXPECT_EQ(Hue(At(*screen, 110, 60)), "---") << "turned";
  EXPECT_EQ(Hue(At(*screen, 80, 90)), "rg-");
  EXPECT_EQ(Hue(At(*screen, 80, 30)), "rg-");

  // Turned about its left end, a positive angle turns it anticlockwise: it points up.
  bar->rectTransform()->pivot = {0, 0.5f};
  screen = Screen(camera);
  EXPECT_EQ(Hue(At(*screen, 80, 110)), "rg-");
  EXPECT_EQ(Hue(At(*screen, 80, 40)), "---");
}

}  // namespace
}  // namespace pel
