#include "servers/positioning/TestLocaliser.h"

#include <time.h>

#include <chrono>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <thread>

namespace pel::vps_server {
namespace {

glm::dmat4 ToMatrix(const PoseValues& v) {
  glm::dmat4 m(1.0);
  // Matrices are indexed by column first, so values 0 to 2 form the first column, and 9 to 11
  // below the translation.
  for (int column = 0; column < 3; ++column) m[column] = glm::dvec4(v[column * 3], v[column * 3 + 1], v[column * 3 + 2], 0);
  m[3] = glm::dvec4(v[9], v[10], v[11], 1);
  return m;
}

PoseValues ToValues(const glm::dmat4& m) {
  PoseValues v{};
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) v[column * 3 + row] = m[column][row];
  }
  for (int row = 0; row < 3; ++row) v[9 + row] = m[3][row];
  return v;
}

/// The map frame has y down, the tracking frame y up; map cameras have y down and z ahead,
/// tracking cameras y up and z behind. Half a turn about x takes one to the other, for the frame
/// and for the camera.
const glm::dmat4 kAxes(glm::dvec4(1, 0, 0, 0), glm::dvec4(0, -1, 0, 0), glm::dvec4(0, 0, -1, 0),
                             glm::dvec4(0, 0, 0, 1));

// Turns about y first and moves afterwards. With a yaw of 90 degrees and x = 5, the point (1, 0,
// 0) turns to (0, 0, -1) and lands at (5, 0, -1).
glm::dmat4 OffsetMatrix(const TrackingOffset& o) {
  glm::dmat4 turn = glm::rotate(glm::dmat4(1.0), glm::radians(o.yawDegrees), glm::dvec3(0, 1, 0));
  return glm::translate(glm::dmat4(1.0), glm::dvec3(o.x, o.y, o.z)) * turn;
}

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// Spins until this thread has had `ms` of processor time: on a busy core it takes longer, as
/// real work would.
void SpendProcessorTime(int ms) {
  const double until = ThreadCpuMs() + ms;
  volatile double sink = 0;
  while (ThreadCpuMs() < until) {
    for (int i = 0; i < 1000; ++i) sink = sink + 1e-9 * i;
  }
}

}  // namespace

TestLocaliser::TestLocaliser(TestLocaliserOptions options) : options_(options), random_(options.seed) {}

void TestLocaliser::SetOffset(TrackingOffset offset) {
  std::lock_guard<std::mutex> lock(mutex_);
  options_.offset = offset;
}

void TestLocaliser::SetSessionOffset(const std::string& sessionId, TrackingOffset offset) {
  std::lock_guard<std::mutex> lock(mutex_);
  sessionOffsets_[sessionId] = offset;
}

std::optional<LocaliserFrame> TestLocaliser::lastFrame() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastFrame_;
}

LocaliserAnswer TestLocaliser::Locate(const LocaliserFrame& frame) {
  LocaliserAnswer answer;
  glm::dmat4 error(1.0);
  TrackingOffset offset;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    offset = options_.offset;
    lastFrame_ = frame;
    if (auto found = sessionOffsets_.find(frame.sessionId); found != sessionOffsets_.end()) offset = found->second;
    if (std::uniform_real_distribution<double>(0, 1)(random_) < options_.dropRate) {
      answer.outcome = LocaliserAnswer::Outcome::Lost;
      return answer;
    }
    std::normal_distribution<double> meters(0, options_.noiseMeters), degrees(0, options_.noiseDegrees);
    std::normal_distribution<double> unit(0, 1);
    glm::dvec3 axis(unit(random_), unit(random_), unit(random_));
    if (glm::length(axis) < 1e-9) axis = glm::dvec3(0, 1, 0);
    const glm::dvec3 shift(meters(random_), meters(random_), meters(random_));
    error = glm::translate(glm::dmat4(1.0), shift) *
            glm::rotate(glm::dmat4(1.0), glm::radians(degrees(random_)), glm::normalize(axis));
  }
  if (options_.workMs > 0) SpendProcessorTime(options_.workMs);
  if (options_.latencyMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options_.latencyMs));
  glm::dmat4 mapPose = OffsetMatrix(offset) * kAxes * ToMatrix(frame.trackingPose) * kAxes;
  // The error acts on the camera's place and turn in the map frame.
  glm::dmat4 noisy = mapPose;
  noisy[3] = glm::dvec4(glm::dvec3(error[3]) + glm::dvec3(mapPose[3]), 1);
  glm::dmat3 turned = glm::dmat3(error) * glm::dmat3(mapPose);
  for (int c = 0; c < 3; ++c) noisy[c] = glm::dvec4(turned[c], 0);
  answer.outcome = LocaliserAnswer::Outcome::Positioned;
  answer.pose = ToValues(noisy);
  return answer;
}

}  // namespace pel::vps_server
