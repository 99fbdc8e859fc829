#include "servers/positioning/visual/VisualLocaliser.h"

#include <opencv2/core.hpp>

#include <chrono>
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Debug.h"
#include "servers/positioning/visual/GrayJpeg.h"

namespace pel::vps_server {
namespace {

/// A fix older than this says little about where the device is now.
constexpr double kFixFreshMs = 20000;
/// Sessions whose last fix is remembered, at most; the oldest is forgotten first.
constexpr size_t kRememberedSessions = 4096;

glm::dmat4 ToMatrix(const PoseValues& v) {
  glm::dmat4 m(1.0);
  for (int c = 0; c < 3; ++c) m[c] = glm::dvec4(v[static_cast<size_t>(c * 3)], v[static_cast<size_t>(c * 3 + 1)], v[static_cast<size_t>(c * 3 + 2)], 0);
  m[3] = glm::dvec4(v[9], v[10], v[11], 1);
  return m;
}

/// Tracking cameras look along -z with y up; map cameras along +z with y down: half a turn
/// about x takes one to the other.
const glm::dmat4 kAxes(glm::dvec4(1, 0, 0, 0), glm::dvec4(0, -1, 0, 0), glm::dvec4(0, 0, -1, 0), glm::dvec4(0, 0, 0, 1));

}  // namespace

VisualLocaliser::VisualLocaliser(std::shared_ptr<const MapLibrary> maps, QuerySettings settings)
    : maps_(std::move(maps)), settings_(settings) {
  // Requests run side by side on the server's workers: a query split over OpenCV's own threads
  // as well only makes the two fight for the processors.
  cv::setNumThreads(1);
}

bool VisualLocaliser::Covers(int64_t mapId) const { return maps_ && maps_->Find(mapId); }

LocaliserAnswer VisualLocaliser::Locate(const LocaliserFrame& frame) {
  const QueryResult result = Query(frame);
  LocaliserAnswer answer;
  answer.outcome = result.positioned ? LocaliserAnswer::Outcome::Positioned : LocaliserAnswer::Outcome::NotPositioned;
  answer.pose = result.pose;
  return answer;
}

QueryResult VisualLocaliser::Query(const LocaliserFrame& frame) {
  QueryResult result;
  auto fail = [&](const std::string& why) {
    result.reason = why;
    Debug::Log("vps: frame " + std::to_string(frame.frameId) + " of map " + std::to_string(frame.mapId) + " not positioned: " + why);
    return result;
  };
  const MapFile* map = maps_ ? maps_->Find(frame.mapId) : nullptr;
  if (!map) return fail("no map for map id " + std::to_string(frame.mapId));
  if (frame.intrinsics.size() != 9) return fail("the request carries no camera intrinsics");
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  GrayImage image = DecodeGrayJpeg(frame.jpeg, frame.width, frame.height, error);
  const double decodeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (image.empty()) return fail(error);
  const std::vector<float>& k = frame.intrinsics;
  const PinholeCamera camera{k[0], k[4], k[2], k[5]};
  result = QueryMap(*map, image, camera, settings_, PriorFor(frame));
  result.times.decode = decodeMs;
  if (!result.positioned) return fail(result.reason);
  // A portrait frame is the sensor's image turned upright, and is matched and answered as it
  // came: its tracking pose, and so the answer the device fuses with it, is the upright camera's.
  Remember(frame, result.pose);
  return result;
}

std::optional<QueryPrior> VisualLocaliser::PriorFor(const LocaliserFrame& frame) {
  Fix fix;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = fixes_.find(frame.sessionId);
    if (found == fixes_.end()) return std::nullopt;
    fix = found->second;
  }
  if (std::abs(frame.timestampMs - fix.timestampMs) > kFixFreshMs) return std::nullopt;
  // The map camera at the fix, carried by the device's own motion since: M X T_fix^-1 T_now X.
  const glm::dmat4 now = ToMatrix(fix.map) * kAxes * glm::inverse(ToMatrix(fix.tracking)) * ToMatrix(frame.trackingPose) * kAxes;
  QueryPrior prior;
  prior.position = {now[3][0], now[3][1], now[3][2]};
  return prior;
}

void VisualLocaliser::Remember(const LocaliserFrame& frame, const PoseValues& pose) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!fixes_.contains(frame.sessionId) && fixes_.size() >= kRememberedSessions) {
    auto oldest = fixes_.begin();
    for (auto it = fixes_.begin(); it != fixes_.end(); ++it) {
      if (it->second.timestampMs < oldest->second.timestampMs) oldest = it;
    }
    fixes_.erase(oldest);
  }
  fixes_[frame.sessionId] = {pose, frame.trackingPose, frame.timestampMs};
}

}  // namespace pel::vps_server
