/*
 * Checks the pictures meant for people to look at: numbered PNG files in a folder, shapes and text
 * painted onto a texture, and floor plans seen from above. The log tests read the files back from
 * a scratch folder and compare pixels and names. The painter and plan tests sample single pixels,
 * or count inked ones where the exact place of a label is free. The plan tests need the renderer
 * of their fixture, the painter test just a font.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/ImageConversion.h"
#include "engine/core/Debug.h"
#include "engine/render/FloorPlan.h"
#include "engine/render/FontFaces.h"
#include "engine/render/PictureLog.h"
#include "engine/render/PicturePainter.h"
#include "tests/engine/render/RenderTest.h"

namespace pel {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  // Binary mode keeps the PNG bytes as they are on platforms that translate line ends.
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Rows count from the top here, unlike RenderTest::At, which counts from the bottom. Fractions are
// cut off and nothing checks the range, so the point must lie inside the picture.
test::Rgba Pixel(const Texture& t, Vec2 fromTopLeft) {
  const uint8_t* p = t.pixels.data() + (static_cast<size_t>(fromTopLeft.y) * static_cast<size_t>(t.width) + static_cast<size_t>(fromTopLeft.x)) * 4;
  return {p[0], p[1], p[2], p[3]};
}

class PictureLogTest : public test::WorldTest {};

TEST_F(PictureLogTest, EventsAreNumberedInOrderUnderSafeNames) {
  PictureLog log((dir_ / "pictures").string());
  // Red, green and blue differ, so swapped channels in the written PNG would show in the
  // comparison below.
  auto picture = Texture::Solid(3, 2, 0x336699ff);
  EXPECT_EQ(log.Add("loaded", *picture), "001-loaded.png");
  // Letters become lower case, and a run of spaces or punctuation becomes one dash, with none left
  // at the end.
  EXPECT_EQ(log.Add("Coupon granted!", *picture), "002-coupon-granted.png");
  // Dots and slashes count as punctuation too, so the event's name cannot lead out of the folder.
  EXPECT_EQ(log.Add("../../etc/passwd", *picture), "003-etc-passwd.png");
  EXPECT_EQ(log.Add("红包", *picture), "004-红包.png");
  EXPECT_EQ(log.Add("导览员 lights up（东侧）。", *picture), "005-导览员-lights-up-东侧.png");
  // The first three bytes are one whole UTF-8 character. The lone \xff and the sequence cut short
  // by the space are not valid, and they merge with the spaces into a single dash.
  EXPECT_EQ(log.Add("\xE5\x8C\x85 \xff\xE5\x8C x", *picture), "006-包-x.png");
  // Nothing usable is left of this name, so a stock word takes its place and the number still
  // tells the files apart.
  EXPECT_EQ(log.Add("。", *picture), "007-event.png");
  // A named picture takes no number, but it is listed with the others. A path or another extension
  // is refused with an empty name.
  EXPECT_EQ(log.AddNamed("map.png", *picture), "map.png");
  EXPECT_EQ(log.AddNamed("../map.png", *picture), "");
  EXPECT_EQ(log.AddNamed("map.txt", *picture), "");
  EXPECT_EQ(log.pictures(), (std::vector<std::string>{"001-loaded.png", "002-coupon-granted.png", "003-etc-passwd.png", "004-红包.png",
                                                  "005-导览员-lights-up-东侧.png", "006-包-x.png", "007-event.png", "map.png"}));
  for (const std::string& name : log.pictures()) {
    auto decoded = DecodeImage(ReadFile(dir_ / "pictures" / name));
    ASSERT_TRUE(decoded) << name;
    EXPECT_EQ(decoded->pixels, picture->pixels) << name;
  }
  // This is where "../map.png" would have landed, so the refusal is checked on disk as well as in
  // the return value.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "map.png"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "pictures"), std::filesystem::directory_iterator()), 8);
}

TEST_F(PictureLogTest, AFolderThatCannotBeWrittenListsNothing) {
  // A plain file stands where the log wants its folder, which fails for every user, unlike a
  // folder with its write permission removed.
  std::ofstream(dir_ / "file") << "x";
  PictureLog log((dir_ / "file").string());
  std::vector<std::string> lines;
  int listener = Debug::AddListener([&](const std::string& message, const std::string&, LogType) { lines.push_back(message); });
  EXPECT_EQ(log.Add("loaded", *Texture::Solid(2, 2, 0xffffffff)), "");
  // The listener holds a reference to `lines`, so it has to go before that vector does.
  Debug::RemoveListener(listener);
  EXPECT_TRUE(log.pictures().empty());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("001-loaded.png"), std::string::npos);
}

TEST(PicturePainterTest, ShapesAndTextsLandWhereTheyAreAsked) {
  auto picture = Texture::Solid(100, 60, 0x000000ff);
  FontFaces font;
  ASSERT_TRUE(font.ok()) << "no CJK font (scripts/install-deps installs one)";
  PicturePainter painter(*picture, &font);
  painter.Line({10, 10}, {90, 10}, 4, {1, 0, 0, 1});
  painter.Disc({20, 40}, 6, {0, 1, 0, 1});
  painter.Triangle({60, 30}, {80, 30}, {70, 50}, {0, 0, 1, 1});
  EXPECT_EQ(Pixel(*picture, {50, 10}), (test::Rgba{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(*picture, {50, 14}), (test::Rgba{0, 0, 0, 255})) << "4 pixels wide, no more";
  EXPECT_EQ(Pixel(*picture, {20, 40}), (test::Rgba{0, 255, 0, 255}));
  EXPECT_EQ(Pixel(*picture, {20, 48}), (test::Rgba{0, 0, 0, 255}));
  EXPECT_EQ(Pixel(*picture, {70, 35}), (test::Rgba{0, 0, 255, 255}));
  // The left side runs from (60, 30) to (70, 50) and is at x = 69 when y = 48, so x = 62 is
  // outside although it lies in the triangle's bounding box.
  EXPECT_EQ(Pixel(*picture, {62, 48}), (test::Rgba{0, 0, 0, 255})) << "outside the triangle's slanted side";

  auto page = Texture::Solid(100, 30, 0x000000ff);
  PicturePainter writer(*page, &font);
  float width = writer.Text("登机口", {5, 5}, 20, {1, 1, 1, 1});
  EXPECT_NEAR(width, writer.TextWidth("登机口", 20), 1);
  // Three full-width characters at 20 pixels come to about 60.
  EXPECT_GT(width, 50);
  int inked = 0, outside = 0;
  for (int y = 0; y < 30; ++y) {
    // The condition picks which counter the pixel is added to: the box from (5, 5), as wide as the
    // text and 23 rows high, or the rest of the page.
    for (int x = 0; x < 100; ++x) (x >= 5 && x < 5 + width && y >= 5 && y < 28 ? inked : outside) += page->pixels[(y * 100 + x) * 4] > 100;
  }
  EXPECT_GT(inked, 100);
  EXPECT_EQ(outside, 0);
}

class FloorPlanTest : public test::RenderTest {};

TEST_F(FloorPlanTest, ThePlanShowsTheFloorFromAboveWithMarksPathsAndCameras) {
  GameObject* floor = GameObject::Create("Floor");
  GameObject* ground = MakeCube("Ground", {0, -0.05f, 0}, 1, {1, 1, 1, 1});
  ground->transform().SetLocalScale({20, 0.1f, 10});
  ground->transform().SetParent(&floor->transform());
  GameObject* wall = MakeCube("Wall", {0, 1, 4.5f}, 1, {0, 0, 1, 1});  // along the north edge
  wall->transform().SetLocalScale({20, 2, 1});
  wall->transform().SetParent(&floor->transform());
  MakeCube("Elsewhere", {0, 1, 0}, 2, {1, 0, 0, 1});  // not part of the floor

  FloorPlan plan;
  plan.title = "SHA F2";
  plan.pixelsPerMetre = 10;
  plan.marginMetres = 0;
  plan.marks.push_back({{-8, 0, -3}, "咖啡", {1, 0.5f, 0, 1}});
  plan.paths.push_back({{{-5, 0, 0}, {5, 0, 0}}, {0, 0.8f, 0, 1}, 4});
  plan.cameras.push_back({{{6, 1.5f, -3}, Quat(1, 0, 0, 0)}, "true", {1, 0, 1, 1}});
  plan.floorFade = 0;
  auto map = DrawFloorPlan(*renderer_, *floor, plan);
  ASSERT_TRUE(map);
  // 20 x 10 m plus half a metre all round, at 10 pixels to the metre.
  EXPECT_EQ(map->width, 210);
  EXPECT_EQ(map->height, 110);
  // Turns metres on the floor into a pixel: x = -10.5 is the left edge and z = 5.5 the top, as
  // north is up. The wall at (0, 4.5) is looked up at pixel (105, 10).
  auto at = [&](float x, float z) { return Pixel(*map, {(x + 10.5f) * 10, (5.5f - z) * 10}); };
  EXPECT_EQ(Hue(at(0, 4.5f)), "--b") << "the wall along the north edge at the top";
  EXPECT_EQ(Hue(at(3, -2)), "rgb") << "the ground; the cube outside the floor is not drawn";
  EXPECT_EQ(Hue(at(0, 0)), "-g-") << "the path";
  EXPECT_EQ(Hue(at(-8, -3)), "rg-") << "the mark";
  EXPECT_EQ(Hue(at(6, -2.5f)), "r-b") << "the camera's arrow points north (+z)";
  EXPECT_EQ(Hue(at(6, -3.5f)), "rgb") << "and not south";
  // x = 10.2 is past the ground's edge at 10 but within the half metre added around it.
  EXPECT_TRUE(Near(at(10.2f, 0), {242, 242, 237, 255}, 2)) << "the margin, in the plan's background";
  plan.background = {0, 0, 0, 1};
  auto dark = DrawFloorPlan(*renderer_, *floor, plan);
  EXPECT_EQ(Pixel(*dark, {(10.2f + 10.5f) * 10, 5.5f * 10}), (test::Rgba{0, 0, 0, 255})) << "the margin";
  EXPECT_EQ(Pixel(*dark, {(3 + 10.5f) * 10, (5.5f + 2) * 10}), Pixel(*map, {(3 + 10.5f) * 10, (5.5f + 2) * 10})) << "the floor as before";
  // Faded, the floor's own colours are faint; what is drawn on it is not.
  plan.background = {1, 1, 1, 1};
  plan.floorFade = 0.6f;
  auto faded = DrawFloorPlan(*renderer_, *floor, plan);
  auto fadedAt = [&](float x, float z) { return Pixel(*faded, {(x + 10.5f) * 10, (5.5f - z) * 10}); };
  // Fading by 0.6 moves a dark channel 60 % of the way to white, 0.6 * 255 = 153, while the full
  // blue channel stays at 255.
  EXPECT_TRUE(Near(fadedAt(0, 4.5f), {153, 153, 255, 255}, 3)) << "the blue wall, faint";
  EXPECT_EQ(Hue(fadedAt(-8, -3)), "rg-") << "the mark as strong as before";
}

TEST_F(FloorPlanTest, LabelsOfContentPlacedCloseTogetherDoNotCoverEachOther) {
  GameObject* floor = GameObject::Create("Floor");
  FloorPlan plan;
  plan.background = {0, 0, 0, 1};
  plan.marginMetres = 10;
  // Each label is a dark box with white ink: labels apart show three times one label's ink.
  auto ink = [&] {
    auto map = DrawFloorPlan(*renderer_, *floor, plan);
    int pixels = 0;
    for (int y = 0; map && y < map->height; ++y) {
      for (int x = 0; x < map->width; ++x) pixels += Pixel(*map, {static_cast<float>(x), static_cast<float>(y)})[0] > 128;
    }
    return pixels;
  };
  // The mark itself is fully transparent, which leaves the label as the source of bright pixels on
  // the black background.
  plan.marks.push_back({{0, 0, 0}, "登机口 A1", {0, 0, 0, 0}});
  const int one = ink();
  ASSERT_GT(one, 50);
  // The marks are 0.2 m apart, much less than a label's width. Labels drawn in place would cover
  // each other's ink and bring the count back towards one label's.
  for (int i = 1; i < 3; ++i) plan.marks.push_back({{0.2f * static_cast<float>(i), 0, 0}, "登机口 A1", {0, 0, 0, 0}});
  EXPECT_GT(ink(), one * 2.8) << "three labels beside each other, not on top of each other";
}

TEST_F(FloorPlanTest, CameraLabelsStayBesideTheirMarksAndALegendExplainsTheMarks) {
  GameObject* floor = GameObject::Create("Floor");
  FloorPlan plan;
  plan.background = {1, 1, 1, 1};
  plan.marginMetres = 12;
  // Content where the camera stands: its long label must not push the camera's away.
  plan.marks.push_back({{0, 0, 0}, "免税店广告 免税店广告 免税店广告", {0, 0, 0, 1}});
  plan.cameras.push_back({{{0, 1.5f, 0}, Quat(1, 0, 0, 0)}, "true", {0, 0.8f, 0, 1}});
  plan.legend.push_back({PlanLegendEntry::Sample::Mark, {0, 0, 1, 1}, "destination"});
  auto map = DrawFloorPlan(*renderer_, *floor, plan);
  ASSERT_TRUE(map);
  // The floor has no geometry and sits at the origin, so the origin, where the camera stands,
  // falls in the middle of the map.
  const Vec2 camera(map->width / 2.0f, map->height / 2.0f);
  auto dark = [&](float dx) { return Pixel(*map, camera + Vec2(dx, 0))[0] < 160; };
  EXPECT_TRUE(dark(18)) << "the camera's label box just right of its mark";
  EXPECT_FALSE(dark(70)) << "and short: \"true\", not the content's label";
  EXPECT_TRUE(dark(-12)) << "the content's label on the left";
  int blue = 0;
  for (int y = 0; y < 30; ++y) {
    // Pure blue is given to the legend's sample alone; the mark is black and the camera green. The
    // map has to be at least 200 pixels wide, or x would start below zero.
    for (int x = map->width - 200; x < map->width; ++x) blue += Pixel(*map, {static_cast<float>(x), static_cast<float>(y)}) == test::Rgba{0, 0, 255, 255};
  }
  EXPECT_GT(blue, 20) << "the legend's sample of a destination at the top right";
}

}  // namespace
}  // namespace pel
