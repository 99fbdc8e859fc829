/*
 * Keeps a short queue of map-from-tracking samples and derives one rigid transform from them.
 * AddFix and Expire recompute the estimate as soon as they change the queue, so reading it just
 * returns a stored matrix. Both take samples off the front, so expiry relies on fixes being added
 * in time order.
 */
#include "Fusion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

namespace vpas {
namespace {

// q and -q are the same rotation, hence the absolute value. The cap at 1 keeps a rounding error
// from turning acos into NaN.
double AngleBetween(const glm::dquat& a, const glm::dquat& b) {
  const double dot = std::min(1.0, std::abs(glm::dot(a, b)));
  return 2.0 * std::acos(dot);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

}  // namespace

// Holds for a rotation and a shift without scale: p = R x + t gives x = R' p - R' t, with R' the
// transpose.
glm::dmat4 RigidInverse(const glm::dmat4& pose) {
  const glm::dmat3 rotation = glm::transpose(glm::dmat3(pose));
  glm::dmat4 inverse(rotation);
  inverse[3] = glm::dvec4(-(rotation * glm::dvec3(pose[3])), 1.0);
  return inverse;
}

Fusion::Fusion(int window, double outlierMetres, double outlierDegrees)
    : window_(static_cast<size_t>(std::max(1, window))),
      outlierMetres_(outlierMetres),
      outlierRadians_(outlierDegrees * M_PI / 180.0) {}

void Fusion::AddFix(const glm::dmat4& mapPose, const glm::dmat4& trackingPose, double timeMs) {
  samples_.push_back({mapPose * RigidInverse(trackingPose), timeMs});
  while (samples_.size() > window_) samples_.pop_front();
  Estimate();
}

void Fusion::Expire(double oldestMs) {
  const size_t before = samples_.size();
  while (!samples_.empty() && samples_.front().timeMs < oldestMs) samples_.pop_front();
  // An emptied queue has no medoid to fall back on, so the old matrix stays, and HasEstimate turns
  // false.
  if (!samples_.empty() && samples_.size() != before) Estimate();
}

void Fusion::Estimate() {
  std::vector<glm::dquat> turns;
  std::vector<glm::dvec3> shifts;
  for (const Sample& s : samples_) {
    turns.push_back(glm::normalize(glm::quat_cast(glm::dmat3(s.mapFromTracking))));
    shifts.push_back(glm::dvec3(s.mapFromTracking[3]));
  }
  // Angles of 0, 1 and 40 degrees about one axis have sums of 41, 40 and 79, so the second is
  // chosen and the stray one has no pull on the centre.
  size_t medoid = 0;
  double best = INFINITY;
  for (size_t i = 0; i < turns.size(); ++i) {
    double sum = 0;
    for (const glm::dquat& other : turns) sum += AngleBetween(turns[i], other);
    if (sum < best) best = sum, medoid = i;
  }
  glm::dvec3 centre;
  for (int axis = 0; axis < 3; ++axis) {
    std::vector<double> values;
    for (const glm::dvec3& shift : shifts) values.push_back(shift[axis]);
    centre[axis] = Median(values);
  }
  glm::dquat turnSum(0, 0, 0, 0);
  glm::dvec3 shiftSum(0);
  int inliers = 0;
  for (size_t i = 0; i < turns.size(); ++i) {
    if (glm::length(shifts[i] - centre) > outlierMetres_ || AngleBetween(turns[i], turns[medoid]) > outlierRadians_) continue;
    // Without the common sign, two nearly equal rotations stored as q and -q would cancel in the
    // sum.
    const glm::dquat aligned = glm::dot(turns[i], turns[medoid]) < 0 ? -turns[i] : turns[i];
    turnSum = turnSum + aligned;
    shiftSum += shifts[i];
    ++inliers;
  }
  // Two shifts 1 m apart have their median halfway, 0.5 m from both; with a limit of 0.25 m
  // neither is an inlier. The medoid's sample then serves whole, which also avoids a division by
  // zero.
  if (inliers == 0) {
    estimate_ = samples_[medoid].mapFromTracking;
    return;
  }
  estimate_ = glm::dmat4(glm::mat3_cast(glm::normalize(turnSum)));
  estimate_[3] = glm::dvec4(shiftSum / double(inliers), 1.0);
}

}  // namespace vpas
