/*
 * Checks the pictures the engine provides by name: which names exist, that asking twice gives the
 * same object, and, by counting pixels, that the icons differ in the way their use needs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/assets/BuiltinResources.h"

namespace pel {
namespace {

using ::testing::ElementsAre;

/// Pixels of `t` whose RGBA equals `rgba`.
int CountPixels(const Texture& t, uint32_t rgba) {
  int count = 0;
  for (size_t i = 0; i + 3 < t.pixels.size(); i += 4) {
    // Packs red into the top byte, so constants read as 0xRRGGBBAA whatever the byte order of the
    // machine.
    uint32_t p = static_cast<uint32_t>(t.pixels[i]) << 24 | static_cast<uint32_t>(t.pixels[i + 1]) << 16 |
                 static_cast<uint32_t>(t.pixels[i + 2]) << 8 | t.pixels[i + 3];
    count += p == rgba;
  }
  return count;
}

int OpaquePixels(const Texture& t) {
  int count = 0;
  // Starts at index 3, the alpha byte of the first pixel, and moves on one pixel at a time.
  for (size_t i = 3; i < t.pixels.size(); i += 4) count += t.pixels[i] == 0xFF;
  return count;
}

TEST(BuiltinResourcesTest, EveryNamedPictureIsMadeOnceAndSharedAndOtherNamesFindNothing) {
  std::vector<std::string> names = BuiltinTextureNames();
  EXPECT_THAT(names, ElementsAre("Textures/DefaultTex", "Textures/Signal0", "Textures/Signal1", "Textures/Signal2",
                                 "Textures/Signal3", "Textures/Comment0", "Textures/Comment1"));
  for (const auto& name : names) {
    std::shared_ptr<Texture> t = BuiltinTexture(name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_EQ(t->name, name);
    EXPECT_EQ(t->width, 64);
    EXPECT_EQ(t->height, 64);
    EXPECT_EQ(t->pixels.size(), 64u * 64u * 4u);
    // Compares pointers, so an equal copy would not pass.
    EXPECT_EQ(BuiltinTexture(name), t) << name << " is one shared picture";
  }
  // Near misses: a number past the last, wrong case, a missing folder. Names must match exactly.
  for (const char* other : {"Textures/Signal4", "Textures/defaulttex", "DefaultTex", ""}) {
    EXPECT_EQ(BuiltinTexture(other), nullptr) << other;
  }
}

TEST(BuiltinResourcesTest, IconsShowWhatTheirNamesSay) {
  EXPECT_EQ(OpaquePixels(*BuiltinTexture("Textures/DefaultTex")), 64 * 64) << "the placeholder covers its whole area";
  // Starts at -1 so that level 0, with no white pixel, still passes the strict comparison below.
  int lastLit = -1;
  for (int level = 0; level < 4; ++level) {
    int lit = CountPixels(*BuiltinTexture("Textures/Signal" + std::to_string(level)), 0xFFFFFFFF);
    if (level == 0) {
      EXPECT_EQ(lit, 0) << "level 0 lights no bar";
    }
    EXPECT_GT(lit, lastLit) << "level " << level << " lights more than the level below";
    lastLit = lit;
  }
  EXPECT_GT(OpaquePixels(*BuiltinTexture("Textures/Comment1")), OpaquePixels(*BuiltinTexture("Textures/Comment0")))
      << "comments on is the filled bubble, off its outline";
}

}  // namespace
}  // namespace pel
