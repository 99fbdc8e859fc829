/*
 * Holds the state that links tracked frames, server requests and server answers. TrackFrame stores
 * the newest tracking pose, expires old fixes and, when a request is due, has Send pass a
 * serialized one to a registered callback and remember it as awaited. Decode accepts only the
 * answer to that request and feeds its pose to the fusion; Pose joins the fused transform with the
 * newest tracking pose. InitQuerySystem must succeed before TrackFrame does any work.
 */
#include "Library.h"

#include <cstdlib>
#include <cstring>

#include "Requests.h"

namespace vpas {
namespace {

constexpr const char* kSeparator = "#$&";

/// The map frame holds cameras with y down and z ahead; the tracking frame with y up and z
/// behind. Turning a camera half round its x axis takes one to the other.
const glm::dmat4 kCameraAxes(glm::dvec4(1, 0, 0, 0), glm::dvec4(0, -1, 0, 0), glm::dvec4(0, 0, -1, 0),
                             glm::dvec4(0, 0, 0, 1));

}  // namespace

Library& Library::Get() {
  static Library library;
  return library;
}

void Library::Log(const std::string& text) const {
  if (logCallback) logCallback(text.c_str(), static_cast<int32_t>(text.size()));
}

int32_t Library::InitQuerySystem(int32_t width, int32_t height, const float* intrinsics, const char* configFolder) {
  if (width <= 0 || height <= 0 || !intrinsics || !configFolder) {
    Log("init_query_system: needs a frame size, 9 intrinsics and a config folder");
    return 3;
  }
  std::string error;
  std::optional<LibraryConfig> config = ReadConfig(configFolder, error);
  if (!config) {
    Log("init_query_system: " + error);
    return 1;
  }
  // Members change only from here on, so a failed call leaves an earlier setup as it was. The new
  // Fusion below starts without the fixes gathered so far.
  config_ = config;
  width_ = width, height_ = height;
  std::memcpy(intrinsics_.data(), intrinsics, sizeof intrinsics_);
  fusion_ = Fusion(config->fusionWindow, config->outlierMetres, config->outlierDegrees);
  return 0;
}

int32_t Library::TrackFrame(const uint8_t* frame, double timeMs, const float* pose) {
  if (!config_) return -1;
  if (!frame || !pose) return -2;
  tracking_ = PoseOfRows(pose);
  lastFrameMs_ = timeMs;
  // For a frame at 10000 ms and a window of 3000 ms, fixes stamped before 7000 are dropped.
  fusion_.Expire(timeMs - config_->fixWindowMs);
  // RequestDue already looks past a request this old; clearing it makes Decode refuse an answer
  // that comes later still.
  if (awaited_ && timeMs - awaited_->sentMs >= config_->answerTimeoutMs) {
    Log("track_frame_map: request " + std::to_string(awaited_->id) + " unanswered, given up");
    awaited_.reset();
  }
  // Read and cleared together, so a no from AskRequestDue holds back one frame and not the ones
  // after it.
  const bool promisedOld = imageNotWanted_;
  imageNotWanted_ = false;
  if (!promisedOld && RequestDue(timeMs)) Send(frame, timeMs);
  return 0;
}

int32_t Library::AskRequestDue(double timeMs) {
  const bool due = RequestDue(timeMs);
  imageNotWanted_ = !due;
  return due ? 1 : 0;
}

bool Library::LocationNext() const { return locationDue_ && locationCallback && !locationSession_.empty(); }

// The interval counts from the last sending, answered or not. With an interval of 500 ms and a
// timeout of 2000 ms, a request sent at 1000 and answered by 1200 lets the next go at 1500;
// unanswered, it holds the next back until 3000.
bool Library::RequestDue(double timeMs) const {
  if (!config_ || paused) return false;
  if (!LocationNext() && (!frameCallback || sessionId.empty())) return false;
  if (awaited_ && timeMs - awaited_->sentMs < config_->answerTimeoutMs) return false;
  return !lastSentMs_ || timeMs - *lastSentMs_ >= config_->requestIntervalMs;
}

void Library::Send(const uint8_t* frame, double timeMs) {
  const bool location = LocationNext();
  FrameFields fields{location ? locationSession_ : sessionId, ++nextId_, timeMs, intrinsics_.data(), *tracking_,
                     phoneType, userId, version};
  pelorin::vpas::FrameRequest request = BuildFrameRequest(fields, frame, width_, height_, 1, config_->jpegQuality);
  // Set before the callback runs, so an answer decoded inside the callback already finds its
  // request. The tracking pose is kept with it because the phone has moved on by the time a later
  // answer arrives, and the fix must pair both poses of the same frame.
  awaited_ = Awaited{fields.frameId, location, timeMs, *tracking_};
  lastSentMs_ = timeMs;
  if (location) {
    pelorin::vpas::LocationRequest wrapped;
    *wrapped.mutable_frame() = std::move(request);
    // The bytes live only until the callback returns, so a receiver that needs them longer must
    // copy them.
    const std::string bytes = wrapped.SerializeAsString();
    locationCallback(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
  } else {
    const std::string bytes = request.SerializeAsString();
    frameCallback(reinterpret_cast<const uint8_t*>(bytes.data()), fields.frameId, static_cast<int32_t>(bytes.size()));
  }
}

// Without a tracked frame or a live fix, the second field is 1 and the buffer still holds the last
// pose computed, or zeros. The buffer is a member that the next successful call overwrites.
VPASPoseResult Library::Pose() {
  if (!tracking_ || !fusion_.HasEstimate()) return VPASPoseResult{pose_.data(), 1};
  // kCameraAxes is its own inverse, so the half turn that Decode puts into the fix is undone here.
  // With A for the axes, one fix M and an unmoved phone at T, the product M * A * inverse(T) * T *
  // A gives M back.
  ColumnsOfPose(fusion_.MapFromTracking() * *tracking_ * kCameraAxes, pose_.data());
  return VPASPoseResult{pose_.data(), 0};
}

bool Library::ReadAnswer(const uint8_t* answer, int32_t length, const char* call,
                         google::protobuf::MessageLite& message) const {
  if (!answer || length < 0 || !message.ParseFromArray(answer, length)) {
    Log(std::string(call) + ": the answer (" + std::to_string(length) + " bytes) does not read");
    return false;
  }
  return true;
}

VPASResultDataList Library::Decode(const uint8_t* bytes, int32_t trackID, int32_t length) {
  VPASResultDataList list{};
  pelorin::vpas::Answer answer;
  if (!ReadAnswer(bytes, length, "pb_decode", answer)) return list;
  // The location callback is handed no request id, so trackID is compared for frame answers only.
  const bool awaited = awaited_ && awaited_->location == answer.location() && awaited_->id == answer.frame_id() &&
                       (answer.location() || trackID == answer.frame_id());
  if (!awaited) {
    Log("pb_decode: answer to request " + std::to_string(answer.frame_id()) + " (track id " + std::to_string(trackID) +
        ") is not awaited");
    return list;
  }
  // Checked for all results before any state changes: one bad pose refuses the whole answer, and
  // the request stays awaited until it times out.
  for (const auto& result : answer.results()) {
    if (result.status() == 1 && !IsRigidPose(result.pose())) {
      Log("pb_decode: a positioned result without 12 finite pose values of a rotation and a shift");
      return list;
    }
  }
  // Copied first, as the reset destroys the tracking pose that AddFix needs below.
  const Awaited request = *awaited_;
  awaited_.reset();
  // Cleared here rather than in Send, so a location request that gets no accepted answer is sent
  // again.
  if (request.location) locationDue_ = false;
  // Result i owns the 12 floats from 12 * i; one that is not positioned keeps its zeros, so the
  // indexes still match Status.
  resultPoses_.assign(static_cast<size_t>(answer.results_size()) * 12, 0.0f);
  resultStatus_.clear();
  bool fused = false;
  for (int i = 0; i < answer.results_size(); ++i) {
    const auto& result = answer.results(i);
    resultStatus_.push_back(result.status());
    if (result.status() != 1) continue;
    const glm::dmat4 mapPose = PoseOfColumns(result.pose().values().data());
    ColumnsOfPose(mapPose, resultPoses_.data() + 12 * i);
    // A location answer may position the frame on several maps; the first one is followed.
    if (!fused) fusion_.AddFix(mapPose * kCameraAxes, request.trackingPose, lastFrameMs_);
    fused = true;
  }
  if (answer.results_size() > 0) {
    mapTag_ = answer.results(0).map_tag();
    building_ = answer.results(0).building_id();
    floor_ = answer.results(0).floor_id();
  }
  // The pointers lead into members and hold until the next accepted answer rewrites them.
  list.Num = answer.results_size();
  list.Pose = resultPoses_.data();
  list.Status = resultStatus_.data();
  list.MapTag = mapTag_.c_str();
  list.MapTagSize = static_cast<int32_t>(mapTag_.size());
  list.BuildingId = building_.c_str();
  list.BuildingIdSize = static_cast<int32_t>(building_.size());
  list.FloorId = floor_.c_str();
  list.FloorIdSize = static_cast<int32_t>(floor_.size());
  return list;
}

// -1 marks an answer that does not read, 0 one that lists no maps.
int32_t Library::LocationCount(const uint8_t* bytes, int32_t length) {
  pelorin::vpas::Answer answer;
  if (!ReadAnswer(bytes, length, "get_location_data", answer)) return -1;
  return answer.maps_size();
}

VPASLocationDataList Library::Locations(const uint8_t* bytes, int32_t length) {
  VPASLocationDataList list{};
  pelorin::vpas::Answer answer;
  // Emptied before reading, so a failed read gives empty strings and a count of 0 instead of the
  // previous call's lists.
  locationTags_.clear(), locationBuildings_.clear(), locationFloors_.clear(), locationSessions_.clear();
  if (ReadAnswer(bytes, length, "get_location_data2", answer)) {
    for (const auto& map : answer.maps()) {
      // The separator follows the last entry too: tags "a" and "b" become "a#$&b#$&", and a reader
      // that splits on it gets an empty piece at the end.
      locationTags_ += map.map_tag() + kSeparator;
      locationBuildings_ += map.building_id() + kSeparator;
      locationFloors_ += map.floor_id() + kSeparator;
      locationSessions_ += map.session_id() + kSeparator;
    }
    list.Num = answer.maps_size();
  }
  list.MapTag = locationTags_.c_str();
  list.MapTagSize = static_cast<int32_t>(locationTags_.size());
  list.BuildingId = locationBuildings_.c_str();
  list.BuildingIdSize = static_cast<int32_t>(locationBuildings_.size());
  list.FloorId = locationFloors_.c_str();
  list.FloorIdSize = static_cast<int32_t>(locationFloors_.size());
  list.SessionId = locationSessions_.c_str();
  list.SessionIdSize = static_cast<int32_t>(locationSessions_.size());
  return list;
}

// Works from the caller's data and leaves awaited_ alone, so Decode will not expect an answer to
// this request. Absent intrinsics fall back to those of InitQuerySystem, an absent pose to the
// identity.
PbBuffer Library::Encode(const VPASRequestData& request, const DeviceData& device) {
  auto text = [](const char* t) { return std::string(t ? t : ""); };
  FrameFields fields{text(device.Session), request.FrameId, request.Timestamp,
                     request.CameraIntrinsics ? request.CameraIntrinsics : intrinsics_.data(), glm::dmat4(1.0),
                     text(device.PhoneType), text(device.UserId), text(device.Version)};
  if (request.CameraPose) fields.trackingPose = PoseOfRows(request.CameraPose);
  const int quality = config_ ? config_->jpegQuality : LibraryConfig().jpegQuality;
  const std::string bytes = BuildFrameRequest(fields, request.Frame, request.FrameWidth, request.FrameHeight,
                                              request.FrameChannels, quality)
                                .SerializeAsString();
  // No member keeps this block, so it passes to the receiver and has to be released with free. At
  // least one byte is asked for, since malloc(0) may return null, which means failure here.
  PbBuffer buffer{static_cast<uint8_t*>(std::malloc(bytes.size() ? bytes.size() : 1)), 0};
  if (!buffer.PbBufferData) return buffer;
  std::memcpy(buffer.PbBufferData, bytes.data(), bytes.size());
  buffer.PbBufferLength = static_cast<int32_t>(bytes.size());
  return buffer;
}

// Returns 1 for an answer that reads even when it holds no position; the first field of `parsed`
// tells the two apart. On 0, `parsed` is left untouched.
int32_t Library::DecodeOnlyLoc(const uint8_t* bytes, int32_t length, ParsedVPSPbData* parsed) {
  pelorin::vpas::Answer answer;
  if (!parsed || !ReadAnswer(bytes, length, "pb_decode_only_loc", answer)) return 0;
  const bool positioned = answer.results_size() > 0 && answer.results(0).status() == 1;
  if ((positioned && !IsUsablePose(answer.results(0).pose())) ||
      (answer.has_tracking_pose() && !IsUsablePose(answer.tracking_pose()))) {
    Log("pb_decode_only_loc: a pose without 12 finite values");
    return 0;
  }
  // Zeroed on each call, so a pose the answer lacks reads as zeros and not as the one before.
  onlyLocPose_.assign(12, 0.0f);
  onlyLocTracker_.assign(12, 0.0f);
  if (positioned) ColumnsOfPose(PoseOfColumns(answer.results(0).pose().values().data()), onlyLocPose_.data());
  if (answer.has_tracking_pose()) ColumnsOfPose(PoseOfColumns(answer.tracking_pose().values().data()), onlyLocTracker_.data());
  *parsed = ParsedVPSPbData{positioned ? 1 : 0, onlyLocPose_.data(), onlyLocTracker_.data(), answer.scale(),
                            answer.frame_id()};
  return 1;
}

void Library::SetLocationSession(std::string session) {
  locationSession_ = std::move(session);
  locationDue_ = true;
}

// nextId_ keeps counting, so a late answer from before the reset can't match a new request.
// Callbacks and the phone, user and version texts stay as well.
int32_t Library::Reset() {
  config_.reset();
  fusion_.Clear();
  awaited_.reset();
  lastSentMs_.reset();
  tracking_.reset();
  lastFrameMs_ = 0;
  sessionId.clear();
  locationSession_.clear();
  locationDue_ = false;
  paused = false;
  imageNotWanted_ = false;
  return 0;
}

}  // namespace vpas
