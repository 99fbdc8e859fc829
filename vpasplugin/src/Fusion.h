#pragma once
// The transform from the phone's tracking frame into the map frame, estimated from the server's
// fixes. Each fix (camera in the map frame M, camera in the tracking frame T at the request)
// gives one sample M * inverse(T). The estimate is taken over the newest `window` samples:
// the robust centre is the medoid rotation (least summed angle to the others) with the
// component-wise median translation; samples further than the outlier limits from it are
// dropped and the rest averaged (translations by their mean, rotations by the normalised sum of
// their sign-aligned quaternions). The window smooths the noise of single fixes and still
// follows the slow drift of the phone's tracking.
#include <deque>

#include <glm/mat4x4.hpp>

namespace vpas {

class Fusion {
 public:
  Fusion(int window, double outlierMetres, double outlierDegrees);

  /// A fix taken at `timeMs`.
  void AddFix(const glm::dmat4& mapPose, const glm::dmat4& trackingPose, double timeMs);
  /// Drops the fixes taken before `oldestMs`.
  void Expire(double oldestMs);
  bool HasEstimate() const { return !samples_.empty(); }
  /// Valid once HasEstimate.
  const glm::dmat4& MapFromTracking() const { return estimate_; }
  void Clear() { samples_.clear(); }

 private:
  void Estimate();

  size_t window_;
  double outlierMetres_;
  double outlierRadians_;
  struct Sample {
    glm::dmat4 mapFromTracking;
    double timeMs;
  };
  std::deque<Sample> samples_;
  glm::dmat4 estimate_{1.0};
};

/// The rigid transform's inverse (rotation transposed).
glm::dmat4 RigidInverse(const glm::dmat4& pose);

}  // namespace vpas
