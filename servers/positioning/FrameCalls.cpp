/*
 * Parses a serialized frame request, has the localiser position it on its session's map and
 * serializes the outcome. Both public calls only parse and then share Answer, which checks the
 * pose first, then looks the session up, then runs the localiser, so a malformed pose costs
 * neither a store call nor a localiser call. Errors leave as plain text, an answer as
 * protocol-buffers bytes.
 */
#include "servers/positioning/FrameCalls.h"

#include <algorithm>
#include <cmath>

#include "vpas.pb.h"

namespace pel::vps_server {
namespace {

VpsAnswer PlainError(int status, const std::string& text) { return {status, text + "\n", "text/plain"}; }

LocaliserFrame ToFrame(const pelorin::vpas::FrameRequest& request, const Session& session) {
  LocaliserFrame frame;
  frame.sessionId = session.id;
  frame.mapId = session.mapId;
  frame.frameId = request.frame_id();
  frame.timestampMs = request.timestamp_ms();
  frame.intrinsics.assign(request.intrinsics().begin(), request.intrinsics().end());
  // The target array holds exactly 12 values and the copy checks nothing, so it relies on Answer
  // having refused other counts.
  std::copy(request.tracking_pose().values().begin(), request.tracking_pose().values().end(), frame.trackingPose.begin());
  frame.jpeg = request.jpeg();
  frame.width = request.width();
  frame.height = request.height();
  return frame;
}

void SetPose(pelorin::vpas::Pose& pose, const PoseValues& values) {
  // Adding appends to a repeated field, so old values go first to leave exactly 12.
  pose.clear_values();
  for (double v : values) pose.add_values(v);
}

}  // namespace

VpsAnswer FrameCalls::Answer(const pelorin::vpas::FrameRequest& request, bool location) {
  if (request.tracking_pose().values_size() != 12) return PlainError(400, "the tracking pose needs 12 values");
  const auto& values = request.tracking_pose().values();
  // A NaN or infinity parses as a valid double, so it has to be caught here before it reaches the
  // localiser.
  if (!std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); })) {
    return PlainError(400, "the tracking pose holds a value that is not a finite number");
  }
  // Using the session also renews its idle time, so even a frame that ends up not positioned keeps
  // the session open.
  StoreResult<Session> used = sessions_.Use(request.session_id());
  if (used.outcome == StoreOutcome::Missing) return PlainError(404, "no open session \"" + request.session_id() + "\"");
  if (used.outcome != StoreOutcome::Done) return PlainError(503, "the session store cannot be reached");
  const Session& session = used.value;
  LocaliserAnswer located = localiser_->Locate(ToFrame(request, session));
  // Leaves before the counters below, so a lost answer counts as neither positioned nor not
  // positioned.
  if (located.outcome == LocaliserAnswer::Outcome::Lost) return PlainError(503, "the answer was lost");
  const bool positioned = located.outcome == LocaliserAnswer::Outcome::Positioned;
  ++(positioned ? positioned_ : notPositioned_);

  pelorin::vpas::Answer answer;
  answer.set_frame_id(request.frame_id());
  answer.set_location(location);
  answer.set_scale(1.0f);
  *answer.mutable_tracking_pose() = request.tracking_pose();
  pelorin::vpas::Result* result = answer.add_results();
  // A frame that could not be positioned is still answered 200, with one result of status 0 and no
  // pose.
  result->set_status(positioned ? 1 : 0);
  if (positioned) SetPose(*result->mutable_pose(), located.pose);
  result->set_map_tag(std::to_string(session.mapId));
  result->set_building_id(options_.building);
  result->set_floor_id(options_.floor);
  if (location) {
    pelorin::vpas::MapEntry* map = answer.add_maps();
    map->set_map_tag(std::to_string(session.mapId));
    map->set_building_id(options_.building);
    map->set_floor_id(options_.floor);
    map->set_session_id(session.id);
  }
  return {200, answer.SerializeAsString(), "application/protobuf"};
}

VpsAnswer FrameCalls::TrackFrame(const std::string& body) {
  pelorin::vpas::FrameRequest request;
  if (!request.ParseFromString(body)) return PlainError(400, "the body is not a frame request");
  return Answer(request, false);
}

VpsAnswer FrameCalls::GetLocation(const std::string& body) {
  pelorin::vpas::LocationRequest request;
  // An absent submessage reads as an empty frame, so its presence is tested to give the error that
  // fits.
  if (!request.ParseFromString(body) || !request.has_frame()) return PlainError(400, "the body is not a location request");
  return Answer(request.frame(), true);
}

}  // namespace pel::vps_server
