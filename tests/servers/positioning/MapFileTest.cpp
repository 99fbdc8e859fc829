// Map files: what build-map writes is read back as it was, and a damaged or forged file is
// refused with one line saying why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "servers/positioning/visual/MapBuilder.h"
#include "servers/positioning/visual/MapFile.h"
#include "tests/support/TestWorld.h"

namespace pel::vps_server {
namespace {

/// A small map of random points seen by three keyframes.
MapContents SmallMap() {
  // The seed is fixed, so each call gives the same map and a test can rebuild it to undo a change.
  std::mt19937 random(7);
  MapBuilder builder(163, {});
  for (int k = 0; k < 3; ++k) {
    KeyframeFeatures keyframe;
    // Nine rotation values, here the identity, then the position (k, -1.5, 0): element 9 is k,
    // which the read-back test expects to be 2 for the third keyframe.
    keyframe.record = {{1, 0, 0, 0, 1, 0, 0, 0, 1, static_cast<float>(k), -1.5f, 0}, 960, 960, 640, 360, 1280, 720, 0, 0};
    for (int p = 0; p < 200; ++p) {
      for (int axis = 0; axis < 3; ++axis) keyframe.points.push_back(std::uniform_real_distribution<float>(-5, 5)(random));
      for (int b = 0; b < kDescriptorBytes; ++b) keyframe.descriptors.push_back(static_cast<uint8_t>(random()));
    }
    builder.Add(keyframe);
  }
  return builder.Finish();
}

class MapFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeTempDir("pelorin-map"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const MapContents& map) {
    const std::string path = (dir_ / "163.map").string();
    std::string error;
    // Not an ASSERT, since a fatal check cannot be used in a function that returns a value.
    EXPECT_TRUE(WriteMapFile(path, map, error)) << error;
    return path;
  }
  std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string Forge(const std::string& bytes) {
    const std::string path = (dir_ / "forged.map").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }

  std::filesystem::path dir_;
};

TEST_F(MapFileTest, AWrittenMapReadsBackAsItWasMapped) {
  const MapContents written = SmallMap();
  std::string error;
  auto map = MapFile::Open(Write(written), error);
  ASSERT_TRUE(map) << error;
  EXPECT_EQ(map->mapId(), 163);
  EXPECT_EQ(map->pointCount(), written.words.size());
  ASSERT_EQ(map->keyframes().size(), 3u);
  EXPECT_FLOAT_EQ(map->keyframes()[2].cameraToMap[9], 2);
  for (size_t p = 0; p < map->pointCount(); p += 97) {
    EXPECT_EQ(map->point(p)[1], written.points[3 * p + 1]);
    EXPECT_EQ(map->descriptor(p)[5], written.descriptors[kDescriptorBytes * p + 5]);
    // Points are stored grouped by word, so a point's index must lie in its own word's range,
    // start included and end excluded.
    EXPECT_GE(p, map->wordStart(map->word(p)));
    EXPECT_LT(p, map->wordEnd(map->word(p)));
  }
  // Every point was seen by a keyframe that lists it.
  for (size_t p = 0; p < map->pointCount(); p += 53) {
    ASSERT_FALSE(map->keyframesOf(p).empty());
    const auto seen = map->observations(map->keyframes()[map->keyframesOf(p)[0]]);
    EXPECT_NE(std::find(seen.begin(), seen.end(), p), seen.end());
  }
}

TEST_F(MapFileTest, ADamagedOrForgedFileIsRefusedWithOneLine) {
  const std::string good = Bytes(Write(SmallMap()));
  struct Case {
    const char* what;
    std::function<std::string(std::string)> forge;
    const char* says;
  };
  // Each edit aims at one check. Byte 8 holds the version; flipping one bit near the end keeps the
  // length, so the checksum has to catch it; half the bytes and 100 bytes both end too early,
  // while an empty file has a message of its own.
  const std::vector<Case> cases = {
      {"bad magic", [](std::string b) { b[0] = 'X'; return b; }, "bad magic"},
      {"other version", [](std::string b) { b[8] = 2; return b; }, "map version 2"},
      {"a changed byte", [](std::string b) { b[b.size() - 3] ^= 0x40; return b; }, "checksum"},
      {"truncated", [](std::string b) { return b.substr(0, b.size() / 2); }, "truncated"},
      {"shorter than a header", [](std::string b) { return b.substr(0, 100); }, "truncated"},
      {"empty", [](std::string) { return std::string(); }, "not a map file"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(MapFile::Open(Forge(c.forge(good)), error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
  }
}

TEST_F(MapFileTest, AnIndexOutOfRangeIsRefusedEvenUnderAGoodChecksum) {
  MapContents map = SmallMap();
  // Valid indexes run from 0 to size - 1, so size itself is the first one out of range. The change
  // is made before writing, so the file's checksum fits the bad value.
  map.observations[1] = static_cast<uint32_t>(map.words.size());
  std::string error;
  EXPECT_FALSE(MapFile::Open(Write(map), error));
  EXPECT_NE(error.find("names no point"), std::string::npos) << error;
  // Starts again from an unchanged map, so the error can only come from the count.
  map = SmallMap();
  // One more than all observations together, so it runs past the end from whatever start.
  map.keyframes[0].observationCount = static_cast<uint32_t>(map.observations.size() + 1);
  EXPECT_FALSE(MapFile::Open(Write(map), error));
  EXPECT_NE(error.find("keyframe is out of range"), std::string::npos) << error;
}

}  // namespace
}  // namespace pel::vps_server
