/*
 * Checks how a UI layout packed in an asset bundle becomes a tree of GameObjects. ScreenBundle
 * writes a JSON layout and two generated PNG pictures into a bundle file and opens it again; the
 * tests then call LoadAsset and look at the components it built. One test covers where picture
 * names are looked up, the other a layout that must be refused. Results are read from the returned
 * objects and from warnings_ and errors_.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "apps/bundle/BundleFiles.h"
#include "apps/bundle/SampleMedia.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/assets/ImageConversion.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "tests/assets/UIAssetTest.h"

namespace pel {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class UILayoutAssetsTest : public test::UIAssetTest {
 protected:
  /// A bundle with the layout asset "screen" and two pictures: a 2 x 2 one that shadows the
  /// built-in default texture, and a 4 x 2 one named "Badge".
  std::shared_ptr<AssetBundle> ScreenBundle(const std::string& layout) {
    BundleManifest manifest{"screens",
                            {{"screen", kAssetLayout, "screen.json"},
                             {"Textures/DefaultTex", kAssetTexture, "own.png"},
                             {"Badge", kAssetTexture, "badge.png"}}};
    std::string path = (dir_ / "screens.pelorin").string();
    std::string error;
    // The file names here repeat the third column of the manifest, which joins each asset name to
    // its bytes. A packing failure is recorded but does not stop the helper, so callers assert on
    // the returned bundle before using it.
    EXPECT_TRUE(content::PackBundle(path, manifest,
                                    {{"screen.json", layout},
                                     {"own.png", EncodeToPNG(content::MakePicture(2, 2, 0xff0000ffu))},
                                     {"badge.png", EncodeToPNG(content::MakePicture(4, 2, 0x00ff00ffu))}},
                                    &error))
        << error;
    return AssetBundle::LoadFromFile(path);
  }
};

TEST_F(UILayoutAssetsTest, PicturesComeFromTheBundleFirstThenFromTheBuiltInOnes) {
  auto bundle = ScreenBundle(R"({"name": "Screen", "children": [
      {"name": "Own", "components": [{"kind": "RawImage", "texture": "Textures/DefaultTex"}]},
      {"name": "Builtin", "components": [{"kind": "Image", "sprite": "Textures/Signal2"}]},
      {"name": "Badge", "components": [{"kind": "Image", "sprite": "Badge"}]},
      {"name": "Missing", "components": [{"kind": "RawImage", "texture": "NoSuchPicture"}]}]})");
  ASSERT_TRUE(bundle);
  std::shared_ptr<GameObject> screen = bundle->LoadAsset("screen");
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->name(), "Screen") << "the root keeps the layout's name";

  auto own = screen->transform().Find("Own")->gameObject()->GetComponent<RawImage>()->texture;
  ASSERT_TRUE(own);
  EXPECT_EQ(own->width, 2) << "the bundle's picture shadows the built-in one of the same name";
  auto builtin = screen->transform().Find("Builtin")->gameObject()->GetComponent<Image>()->sprite;
  ASSERT_TRUE(builtin);
  // Comparing the texture pointers shows that the sprite wraps the shared built-in texture and not
  // a copy of it.
  EXPECT_EQ(builtin->texture, BuiltinTexture("Textures/Signal2"));
  auto badge = screen->transform().Find("Badge")->gameObject()->GetComponent<Image>()->sprite;
  ASSERT_TRUE(badge);
  EXPECT_EQ(badge->rect.width, 4);
  EXPECT_EQ(badge->rect.height, 2);
  // An unknown picture name costs only that picture: the layout still loads, the texture stays
  // null, and the name goes into a warning, not an error.
  EXPECT_EQ(screen->transform().Find("Missing")->gameObject()->GetComponent<RawImage>()->texture, nullptr);
  EXPECT_THAT(warnings_, Contains(HasSubstr("NoSuchPicture")));
  EXPECT_THAT(errors_, IsEmpty());
}

TEST_F(UILayoutAssetsTest, AnUnsoundLayoutAssetLoadsAsNothingWithItsFaultLogged) {
  // The bad kind does not stop the bundle from being packed or opened, so the fault shows only in
  // LoadAsset. Two errors are expected: one gives the cause, the other names the asset and the
  // bundle.
  auto bundle = ScreenBundle(R"({"name": "Screen", "components": [{"kind": "Blink"}]})");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->LoadAsset("screen"), nullptr);
  EXPECT_THAT(errors_, Contains(HasSubstr("unknown component kind \"Blink\"")));
  EXPECT_THAT(errors_, Contains(HasSubstr("asset screen of bundle screens refused")));
}

}  // namespace
}  // namespace pel
