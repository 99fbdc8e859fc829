// The replicas of scripts/vps-cluster share one copy of the visual localiser's maps: each maps
// the same file read-only, its pages in memory once for all of them, none copied into a heap.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

#include "servers/positioning/visual/MapFile.h"
#include "servers/positioning/visual/Vocabulary.h"
#include "tests/support/TestWorld.h"
#include "tests/support/VpsCluster.h"

namespace pel {
namespace {

/// A sound map of `points` points, every one seen by one keyframe: what it holds does not
/// matter here, only that it is large beside a replica's own memory.
vps_server::MapContents LargeMap(uint32_t points) {
  vps_server::MapContents map;
  map.mapId = 163;
  uint32_t words = 1;
  for (int l = 0; l < map.features.vocabularyLevels; ++l) words *= static_cast<uint32_t>(map.features.branching);
  std::mt19937 random(7);
  map.points.resize(3 * size_t{points});
  for (float& v : map.points) v = static_cast<float>(random() % 1000) / 100;
  map.descriptors.resize(vps_server::kDescriptorBytes * size_t{points});
  for (uint8_t& b : map.descriptors) b = static_cast<uint8_t>(random());
  map.wordStarts.assign(words + 1, 0);
  for (uint32_t p = 0; p < points; ++p) {
    const auto word = static_cast<uint16_t>(uint64_t{p} * words / points);
    map.words.push_back(word);
    ++map.wordStarts[word + 1u];
    map.observations.push_back(p);
    map.pointStarts.push_back(p);
    map.pointKeyframes.push_back(0);
  }
  for (uint32_t w = 0; w < words; ++w) map.wordStarts[w + 1] += map.wordStarts[w];
  map.pointStarts.push_back(points);
  vps_server::KeyframeRecord keyframe{{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, 960, 960, 640, 360, 1280, 720, 0, points};
  map.keyframes.push_back(keyframe);
  map.vocabulary.resize(vps_server::kDescriptorBytes *
                        vps_server::Vocabulary::NodeCount(map.features.branching, map.features.vocabularyLevels));
  return map;
}

/// One mapping of /proc/PID/smaps: its permissions and its "Name: N kB" figures.
struct Mapping {
  std::string permissions;
  std::map<std::string, long> kB;
};

/// The mappings of `path` in process `pid`.
std::vector<Mapping> MappingsOf(int pid, const std::string& path) {
  std::vector<Mapping> found;
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    std::istringstream words(line);
    std::string first, second, unit;
    words >> first >> second >> unit;
    if (first.back() != ':') {
      // "start-end perms offset dev inode path"
      inside = line.ends_with(" " + path);
      if (inside) found.push_back({second, {}});
    } else if (inside && unit == "kB") {
      found.back().kB[first.substr(0, first.size() - 1)] = std::stol(second);
    }
  }
  return found;
}

/// A figure of /proc/PID/status ("RssAnon:  1234 kB"), in kB.
long StatusKB(int pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  }
  return -1;
}

class ClusterMapsTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeTempDir("pelorin-cluster-maps-test"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(ClusterMapsTest, EveryReplicaMapsTheSameMapFileReadOnlyWithItsPagesSharedAndNoneCopied) {
  std::filesystem::create_directories(dir_ / "maps");
  std::string error;
  ASSERT_TRUE(vps_server::WriteMapFile((dir_ / "maps" / "SHA_F2.map").string(), LargeMap(1'000'000), error)) << error;
  const std::string file = std::filesystem::canonical(dir_ / "maps" / "SHA_F2.map").string();
  const long fileKB = static_cast<long>(std::filesystem::file_size(file) / 1024);
  ASSERT_GT(fileKB, 50'000);

  test::VpsCluster cluster(PELORIN_SOURCE_DIR "/scripts/vps-cluster", PELORIN_BUILD_DIR, 2, dir_ / "cluster",
                           {"--localiser", "visual", "--maps", (dir_ / "maps").string()});
  ASSERT_FALSE(cluster.front().empty()) << cluster.errors();
  ASSERT_EQ(cluster.replicas().size(), 2u);
  for (const test::ClusterReplica& replica : cluster.replicas()) {
    const std::vector<Mapping> mappings = MappingsOf(replica.pid, file);
    ASSERT_EQ(mappings.size(), 1u) << "replica " << replica.pid << " maps the file once";
    const Mapping& m = mappings[0];
    EXPECT_EQ(m.permissions, "r--p") << "read-only";
    EXPECT_GE(m.kB.at("Rss"), fileKB * 9 / 10) << "its check read the whole file through the mapping";
    // Pages of a file just written are dirty until written back, so shared ones may be either.
    EXPECT_GE(m.kB.at("Shared_Clean") + m.kB.at("Shared_Dirty"), fileKB * 9 / 10) << "the pages are the other replica's too";
    EXPECT_LE(m.kB.at("Pss"), m.kB.at("Rss") * 11 / 20) << "each replica's share is half of them";
    EXPECT_EQ(m.kB.at("Private_Dirty"), 0);
    EXPECT_EQ(m.kB.at("Anonymous"), 0) << "no page of it copied on write";
    EXPECT_LT(StatusKB(replica.pid, "RssAnon"), fileKB / 2) << "the map is not copied into the heap";
  }
  EXPECT_EQ(cluster.Interrupt(), 0);
}

}  // namespace
}  // namespace pel
