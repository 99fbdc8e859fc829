/*
 * Finds ORB keypoints and their binary descriptors in a gray picture with OpenCV. ThreadExtractor
 * gives each thread its own extractor, whose detector is set up once and reused from picture to
 * picture. Extract returns positions and descriptors as two arrays in the same order.
 */
#include "servers/positioning/visual/Features.h"

#include <opencv2/features2d.hpp>

namespace pel::vps_server {

struct FeatureExtractor::Detector {
  cv::Ptr<cv::ORB> orb;
};

FeatureExtractor::FeatureExtractor(const FeatureParameters& p) : parameters_(p), detector_(std::make_unique<Detector>()) {
  detector_->orb = cv::ORB::create(p.maxFeatures, p.scaleFactor, p.levels, p.edgeThreshold, 0, 2, cv::ORB::HARRIS_SCORE, 31,
                                   p.fastThreshold);
}

FeatureExtractor::~FeatureExtractor() = default;

Features FeatureExtractor::Extract(const GrayImage& image) {
  Features out;
  if (image.empty()) return out;
  // Wraps the pixels without a copy; the const_cast only suits Mat's constructor, as detection
  // does not write to them.
  const cv::Mat picture(image.height, image.width, CV_8UC1, const_cast<uint8_t*>(image.pixels.data()));
  std::vector<cv::KeyPoint> keypoints;
  cv::Mat descriptors;
  detector_->orb->detectAndCompute(picture, cv::noArray(), keypoints, descriptors);
  // Returns nothing rather than arrays out of step, since descriptor(i) counts on one full row per
  // keypoint.
  if (descriptors.rows != static_cast<int>(keypoints.size()) || (descriptors.rows > 0 && descriptors.cols != kDescriptorBytes)) return out;
  out.pixels.reserve(keypoints.size() * 2);
  for (const cv::KeyPoint& k : keypoints) {
    out.pixels.push_back(k.pt.x);
    out.pixels.push_back(k.pt.y);
  }
  out.descriptors.assign(descriptors.datastart, descriptors.dataend);
  return out;
}

FeatureExtractor& ThreadExtractor(const FeatureParameters& parameters) {
  thread_local std::unique_ptr<FeatureExtractor> extractor;
  // Other parameters replace the thread's extractor, which ends any reference returned earlier on
  // that thread.
  if (!extractor || !(extractor->parameters() == parameters)) extractor = std::make_unique<FeatureExtractor>(parameters);
  return *extractor;
}

}  // namespace pel::vps_server
