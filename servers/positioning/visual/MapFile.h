#pragma once
// The map of one floor for the visual localiser: the floor's 3D points, each with one descriptor,
// grouped by their vocabulary word; the keyframes (camera poses) that saw them, and for each
// point the keyframes that saw it; the vocabulary. Written once by build-map, read in place
// from a read-only memory mapping and checked (magic, version, feature type and parameters,
// frame convention, sizes, indices, checksum) before anything uses it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pel::vps_server {

/// How the features of a map were made; a query must make its own the same way.
struct FeatureParameters {
  int32_t maxFeatures = 2000;
  float scaleFactor = 1.2f;
  int32_t levels = 8;
  int32_t edgeThreshold = 31;
  int32_t fastThreshold = 20;
  int32_t descriptorBytes = 32;
  /// The vocabulary: `branching` words under each node, `vocabularyLevels` deep.
  int32_t branching = 32;
  int32_t vocabularyLevels = 3;

  bool operator==(const FeatureParameters&) const = default;
};
static_assert(sizeof(FeatureParameters) == 32);

inline constexpr int kDescriptorBytes = 32;
inline constexpr const char* kFeatureType = "ORB";
/// Map poses and points are in the map frame: the content frame with y negated (x right, y down,
/// z ahead), where a camera in the vision convention (x right, y down, z along the view) has a
/// proper rotation.
inline constexpr const char* kFrameConvention = "map y-down";

/// One keyframe: the camera that took it (camera to map, the rotation's columns then the
/// translation; camera axes x right, y down, z along the view), its intrinsics and its points.
struct KeyframeRecord {
  float cameraToMap[12];
  float fx, fy, cx, cy;
  int32_t width, height;
  /// Its points: observations[firstObservation, firstObservation + observationCount), sorted
  /// by the points' first-level vocabulary node.
  uint32_t firstObservation;
  uint32_t observationCount;
};
static_assert(sizeof(KeyframeRecord) == 80);

/// A map's contents in memory, as the builder makes them.
struct MapContents {
  int64_t mapId = 0;
  /// What it was built from, when a builder can tell (GridScan's FloorHash), else 0.
  uint64_t source = 0;
  FeatureParameters features;
  /// x, y, z of each point, in metres; points are in the order of their words.
  std::vector<float> points;
  /// kDescriptorBytes per point.
  std::vector<uint8_t> descriptors;
  /// The vocabulary word of each point.
  std::vector<uint16_t> words;
  /// Word w's points are [wordStarts[w], wordStarts[w + 1]).
  std::vector<uint32_t> wordStarts;
  std::vector<KeyframeRecord> keyframes;
  /// Point indices, grouped by keyframe.
  std::vector<uint32_t> observations;
  /// Point p was seen by pointKeyframes[pointStarts[p], pointStarts[p + 1]).
  std::vector<uint32_t> pointStarts;
  std::vector<uint32_t> pointKeyframes;
  /// The vocabulary's node descriptors, level by level (Vocabulary).
  std::vector<uint8_t> vocabulary;
};

/// Writes `map` to `path` (through a temporary name, so a reader never meets half a file);
/// false with `error` set.
bool WriteMapFile(const std::string& path, const MapContents& map, std::string& error);

/// A map file mapped read-only; its views stay valid as long as it lives.
class MapFile {
 public:
  /// The checked map at `path`; null with a one-line `error` when it cannot be opened or is not
  /// a sound map of this version.
  static std::unique_ptr<MapFile> Open(const std::string& path, std::string& error);
  ~MapFile();
  MapFile(const MapFile&) = delete;
  MapFile& operator=(const MapFile&) = delete;

  int64_t mapId() const { return mapId_; }
  uint64_t source() const { return source_; }
  const FeatureParameters& features() const { return features_; }
  size_t pointCount() const { return words_.size(); }
  size_t wordCount() const { return wordStarts_.size() - 1; }
  /// Point i's x, y, z.
  const float* point(size_t i) const { return points_.data() + 3 * i; }
  const uint8_t* descriptor(size_t i) const { return descriptors_.data() + kDescriptorBytes * i; }
  uint16_t word(size_t i) const { return words_[i]; }
  std::span<const KeyframeRecord> keyframes() const { return keyframes_; }
  std::span<const uint32_t> observations(const KeyframeRecord& k) const {
    return observations_.subspan(k.firstObservation, k.observationCount);
  }
  /// The first point of word w and the one after its last.
  uint32_t wordStart(size_t w) const { return wordStarts_[w]; }
  uint32_t wordEnd(size_t w) const { return wordStarts_[w + 1]; }
  /// The keyframes that saw point p.
  std::span<const uint32_t> keyframesOf(size_t p) const { return pointKeyframes_.subspan(pointStarts_[p], pointStarts_[p + 1] - pointStarts_[p]); }
  std::span<const uint8_t> vocabulary() const { return vocabulary_; }
  size_t fileBytes() const { return bytes_; }
  /// The lowest and highest keyframe camera (map y, which points down).
  float keyframeTop() const { return keyframeTop_; }
  float keyframeBottom() const { return keyframeBottom_; }

 private:
  MapFile() = default;
  bool Check(const std::string& path, std::string& error);

  void* mapping_ = nullptr;
  size_t bytes_ = 0;
  int64_t mapId_ = 0;
  uint64_t source_ = 0;
  FeatureParameters features_;
  float keyframeTop_ = 0, keyframeBottom_ = 0;
  std::span<const float> points_;
  std::span<const uint8_t> descriptors_;
  std::span<const uint16_t> words_;
  std::span<const uint32_t> wordStarts_;
  std::span<const KeyframeRecord> keyframes_;
  std::span<const uint32_t> observations_;
  std::span<const uint32_t> pointStarts_;
  std::span<const uint32_t> pointKeyframes_;
  std::span<const uint8_t> vocabulary_;
};

}  // namespace pel::vps_server
