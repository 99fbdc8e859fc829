/*
 * Writes the sample content into a temporary folder before each test and reads it back through the
 * engine's own loaders. The tests pin down what can be found by name, tag or child position in the
 * floor and the props, and that the paths named in the seed and in the index exist. Two more cover
 * the pack and list commands with the unpack function, and the repeatability and size of the
 * floor. A change to the generator that renames or reorders objects shows up here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "apps/bundle/BundleFiles.h"
#include "apps/bundle/SampleContent.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ZipArchive.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/media/GifPlayer.h"
#include "engine/media/VideoPlayer.h"
#include "engine/physics/Collider.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

// The base SetUp has to run first, since the content goes into a folder below `dir_`. A failed
// write is fatal, so the test body does not run on half a folder.
class SampleContentTest : public test::WorldTest {
 protected:
  void SetUp() override {
    test::WorldTest::SetUp();
    folder_ = (dir_ / "content").string();
    std::string error;
    ASSERT_TRUE(content::WriteSampleContent(folder_, PELORIN_SAMPLE_SEED, &error)) << error;
  }
  // Gives null both for a bundle that does not open and for an asset it does not hold, so callers
  // assert on the result before using it. The local bundle handle is gone by the time they do.
  std::shared_ptr<GameObject> Load(const std::string& file, const std::string& asset) {
    auto bundle = AssetBundle::LoadFromFile(folder_ + "/" + file);
    return bundle ? bundle->LoadAsset(asset) : nullptr;
  }
  std::string folder_;
};

TEST_F(SampleContentTest, EveryContentPathOfTheSampleSeedExists) {
  // Group 1 is the path after "/content/": the text "/content/maps/a.png" in quotes yields
  // "maps/a.png", which is looked up below the written folder. Searching the raw text finds paths
  // under any key and at any depth.
  const std::regex named("\"/content/([^\"]+)\"");
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(PELORIN_SAMPLE_SEED)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it, ++checked) {
      EXPECT_TRUE(std::filesystem::is_regular_file(folder_ + "/" + (*it)[1].str())) << (*it)[1] << " in " << entry.path();
    }
  }
  // Without this count the test would pass on a seed folder in which the pattern matches nothing.
  EXPECT_GT(checked, 20);
}

// Roots are looked up by exact name and the parts below a screen by child index, so both the names
// and the order of children matter.
TEST_F(SampleContentTest, TheFloorHasEveryNamedRootAndItsScreens) {
  auto ground = Load("maps/SHA_F2.pelorin", "Ground");
  ASSERT_TRUE(ground);
  for (const char* child : {"TargetsRoot", "AdvertiseRoot", "PropsRoot", "Planes", "VideosRoot", "FxShaderRoot",
                            "StoreTitleRoot", "GifRoot", "ShopsRoot"}) {
    EXPECT_TRUE(ground->transform().Find(child)) << child;
  }
  EXPECT_GE(ground->transform().Find("Planes")->childCount(), 3);
  Transform* shops = ground->transform().Find("ShopsRoot");
  for (int i = 0; i < shops->childCount(); ++i) {
    EXPECT_EQ(shops->GetChild(i)->gameObject()->tag(), "Shop");
    EXPECT_TRUE(shops->GetChild(i)->gameObject()->GetComponent<BoxCollider>());
  }
  Transform* video = ground->transform().Find(std::string("VideosRoot/") + content::kSampleVideoScreen);
  ASSERT_TRUE(video);
  EXPECT_TRUE(video->GetChild(0)->GetChild(0)->GetChild(0)->gameObject()->GetComponent<VideoPlayer>())
      << "the player sits on the surface, the first child of the display's first child";
  Transform* gif = ground->transform().Find(std::string("GifRoot/") + content::kSampleGifScreen);
  ASSERT_TRUE(gif);
  // The GIF player sits on the screen's first child itself, while the video player above sits two
  // levels further down.
  GameObject* display = gif->GetChild(0)->gameObject();
  EXPECT_TRUE(display->GetComponent<GifPlayer>());
  ASSERT_TRUE(display->GetComponent<AuthoredComponent>());
  EXPECT_EQ(display->GetComponent<AuthoredComponent>()->type, "GifController");
  EXPECT_TRUE(Load("AssetBundle/sha_10000053_39/armap.pelorin", "ground"));
}

TEST_F(SampleContentTest, EachPropCarriesItsTagTriggerAndVisibleFirstChild) {
  struct Prop {
    const char* file;
    const char* asset;
    const char* tag;
  };
  // The tags are compared letter by letter, "Diamand" included; a corrected spelling on one side
  // alone would fail here.
  for (const Prop& p : {Prop{"props/diamond.pelorin", "Diamond", "Diamand"}, Prop{"props/treasure.pelorin", "Chest", "Treasure"},
                        Prop{"props/ticket_center.pelorin", "TicketStand", "TicketCenter"},
                        Prop{"props/red_package.pelorin", "RedPackage", "RedPackage"},
                        Prop{"props/minigame.pelorin", "GameBooth", "MiniGame"}, Prop{"props/draw_line.pelorin", "DrawZone", "DrawLine"}}) {
    auto prop = Load(p.file, p.asset);
    ASSERT_TRUE(prop) << p.file;
    EXPECT_EQ(prop->tag(), p.tag);
    ASSERT_TRUE(prop->GetComponent<BoxCollider>()) << p.file;
    EXPECT_TRUE(prop->GetComponent<BoxCollider>()->isTrigger);
    // Fatal, because the next line takes child 0 without a check.
    ASSERT_GE(prop->transform().childCount(), 1);
    EXPECT_FALSE(prop->transform().GetChild(0)->gameObject()->activeSelf()) << "props sleep until the user comes near";
  }
  auto diamond = Load("props/diamond.pelorin", "Diamond");
  // Child 0 is the part that starts inactive, so the effect has to stay at index 1.
  EXPECT_EQ(diamond->transform().GetChild(1)->gameObject()->name(), "Effect");
  auto stand = Load("props/ticket_center.pelorin", "TicketStand");
  // Find starts below the loaded object, so the stand holds a child that is also called
  // "TicketStand".
  EXPECT_EQ(stand->transform().Find("TicketStand/Root/BornPoints")->childCount(), 3);
  EXPECT_TRUE(stand->transform().Find("TicketStand/TicketController/Card/BG/Content/PriceText"));
  std::ifstream index(folder_ + "/index.json");
  std::string text((std::istreambuf_iterator<char>(index)), std::istreambuf_iterator<char>());
  auto list = JsonValue::Parse(text);
  ASSERT_TRUE(list);
  // The "file" entries of the index are relative to the content folder.
  for (const auto& entry : list->items()) {
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/" + entry.Find("file")->asString())) << entry.Dump();
  }
}

TEST_F(SampleContentTest, TheToolPacksListsAndUnpacks) {
  std::filesystem::create_directories(dir_ / "src/pictures");
  std::filesystem::copy_file(folder_ + "/pictures/coupon.png", dir_ / "src/pictures/coupon.png");
  // The temporary stream closes at the end of the statement, so the manifest is on disk before the
  // tool reads it. Its "path" is relative to the manifest's own folder.
  std::ofstream(dir_ / "src/manifest.json")
      << R"({"name":"ui","assets":[{"name":"Coupon","kind":"texture","path":"pictures/coupon.png"}]})";
  std::string bundle = (dir_ / "ui.pelorin").string();
  {
    // Waiting here makes sure that the bundle is finished before the list command opens it.
    test::ChildProcess pack(PELORIN_BUNDLE_BIN, {"pack", bundle, (dir_ / "src/manifest.json").string()});
    EXPECT_EQ(pack.Wait(), 0) << pack.Errors();
  }
  test::ChildProcess list(PELORIN_BUNDLE_BIN, {"list", bundle});
  std::string line;
  ASSERT_TRUE(list.ReadLine(line));
  // One line for each asset: name, kind and path, separated by tabs.
  EXPECT_EQ(line, "Coupon\ttexture\tpictures/coupon.png");
  EXPECT_EQ(list.Wait(), 0);
  std::string error;
  // Unpacks through the library function in this process, while pack and list go through the tool.
  // The check after it compares sizes, not contents.
  ASSERT_TRUE(content::UnpackBundle(bundle, (dir_ / "out").string(), &error)) << error;
  EXPECT_EQ(std::filesystem::file_size(dir_ / "out/pictures/coupon.png"), std::filesystem::file_size(dir_ / "src/pictures/coupon.png"));

  // A manifest that names a missing picture must fail with status 1 and leave no bundle behind.
  std::ofstream(dir_ / "src/bad.json") << R"({"assets":[{"name":"X","kind":"texture","path":"absent.png"}]})";
  test::ChildProcess bad(PELORIN_BUNDLE_BIN, {"pack", (dir_ / "bad.pelorin").string(), (dir_ / "src/bad.json").string()});
  EXPECT_EQ(bad.Wait(), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "bad.pelorin"));
}

TEST_F(SampleContentTest, TheFloorIsTheSameOnEveryRunAndStaysSmall) {
  std::string again = (dir_ / "again").string();
  std::string error;
  ASSERT_TRUE(content::WriteSampleContent(again, "", &error)) << error;
  // Takes the model out of the bundle, so that the comparison covers "Ground.glb" and not the zip
  // around it. Any failure gives an empty string.
  auto model = [](const std::string& bundle) {
    std::string glb;
    auto zip = ZipReader::OpenFile(bundle);
    if (zip) zip->Read("Ground.glb", glb);
    return glb;
  };
  std::string first = model(folder_ + "/maps/SHA_F2.pelorin");
  // Two failed reads would compare as equal, so an empty model has to stop the test first.
  ASSERT_FALSE(first.empty());
  // Comparing inside EXPECT_TRUE keeps a failure from printing two binary models, as EXPECT_EQ
  // would.
  EXPECT_TRUE(model(again + "/maps/SHA_F2.pelorin") == first) << "the same model, byte for byte";
  // The two limits work together: a model under 100000 bytes would lack its pictures, and the
  // packed bundle has to stay below 3000000.
  EXPECT_GT(first.size(), 100000u) << "pictures on the floor, walls and shop fronts";
  EXPECT_LT(std::filesystem::file_size(folder_ + "/maps/SHA_F2.pelorin"), 3000000u);
  auto ground = Load("maps/SHA_F2.pelorin", "Ground");
  ASSERT_TRUE(ground);
  Transform* walls = ground->transform().Find("Walls");
  ASSERT_TRUE(walls);
  EXPECT_GE(walls->childCount(), 10);
}

}  // namespace
}  // namespace pel
