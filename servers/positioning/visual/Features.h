#pragma once
// Keypoints and binary descriptors of a gray picture, made as a map's FeatureParameters ask.
// One extractor per thread: an extractor is not safe to share.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/GrayImage.h"
#include "servers/positioning/visual/MapFile.h"

namespace pel::vps_server {

struct Features {
  /// Pixel positions (x right, y down from the top-left corner), two floats per keypoint.
  std::vector<float> pixels;
  /// kDescriptorBytes per keypoint.
  std::vector<uint8_t> descriptors;
  size_t size() const { return pixels.size() / 2; }
  const uint8_t* descriptor(size_t i) const { return descriptors.data() + kDescriptorBytes * i; }
};

class FeatureExtractor {
 public:
  explicit FeatureExtractor(const FeatureParameters& parameters);
  ~FeatureExtractor();
  FeatureExtractor(const FeatureExtractor&) = delete;
  FeatureExtractor& operator=(const FeatureExtractor&) = delete;

  Features Extract(const GrayImage& image);
  const FeatureParameters& parameters() const { return parameters_; }

 private:
  struct Detector;
  FeatureParameters parameters_;
  std::unique_ptr<Detector> detector_;
};

/// The pictures' features are made the same way on every thread, so a thread keeps one
/// extractor per set of parameters.
FeatureExtractor& ThreadExtractor(const FeatureParameters& parameters);

}  // namespace pel::vps_server
