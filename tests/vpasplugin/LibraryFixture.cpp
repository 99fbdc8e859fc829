/*
 * Runs the library through its C calls and collects what it sends back in one shared record. SetUp
 * empties that record, resets the library and registers the callbacks; Start must then succeed
 * before Track can produce requests. A test closes the loop by passing a recorded request to
 * AnswerTo and the answer to Feed. The remaining functions convert and compare poses, which go in
 * row by row but come back column by column.
 */
#include "LibraryFixture.h"

#include <cmath>
#include <fstream>

#include <glm/gtc/matrix_transform.hpp>

namespace vpas_test {
namespace {

// The bytes are copied with their explicit size, so zero bytes survive and the record does not
// depend on the library's buffer after the call.
void OnFrame(const uint8_t* data, int32_t trackID, int32_t size) {
  recorded().requests.push_back({false, trackID, std::string(reinterpret_cast<const char*>(data), size)});
}
void OnLocation(const uint8_t* data, int32_t size) {
  recorded().requests.push_back({true, 0, std::string(reinterpret_cast<const char*>(data), size)});
}
void OnLog(const char* text, int32_t length) { recorded().logLines.emplace_back(text, length); }

}  // namespace

// The callbacks are plain functions without a context argument, so they reach the record through
// this single static object.
Recorded& recorded() {
  static Recorded r;
  return r;
}

void LibraryTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vpasplugin-XXXXXX").string();
  // mkdtemp writes the final name over the X characters, so it needs a modifiable string, and each
  // test gets a folder of its own.
  dir_ = mkdtemp(pattern.data());
  recorded() = Recorded();
  reset_lib();
  register_function_callback(OnFrame);
  register_function_callback_getlocation(OnLocation);
  register_log_callback(OnLog);
  set_session_id("S", 1);
}

void LibraryTest::TearDown() {
  reset_lib();
  std::filesystem::remove_all(dir_);
}

int32_t LibraryTest::Start(const std::string& config) {
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // init_query_system reads the folder.
  std::ofstream(dir_ / "config.txt") << config;
  // Camera matrix row by row: focal length 50 and the centre at (32, 24), the middle of the 64 x
  // 48 frame.
  const float k[9] = {50, 0, 32, 0, 50, 24, 0, 0, 1};
  return init_query_system(64, 48, k, nullptr, 3, 2, dir_.c_str(), 1, 30);
}

int32_t LibraryTest::Track(double timeMs, const glm::dmat4& trackingPose) {
  const std::vector<float> pose = RowsOf(trackingPose);
  const float imu[9] = {};
  // Every tracked frame of every test checks that the library tells ahead whether it sends.
  const bool due = is_request_due(timeMs) == 1;
  const size_t before = recorded().requests.size();
  const int32_t result = track_frame_map(frame_.data(), timeMs, imu, pose.data(), 0, nullptr, 1, 4);
  EXPECT_EQ(due, recorded().requests.size() > before) << "is_request_due at " << timeMs << " ms";
  return result;
}

// The frame ID is read from the request's own bytes, because a location request is recorded with
// track ID 0 and nests its frame one level deeper.
pelorin::vpas::Answer LibraryTest::AnswerTo(const SentRequest& request, const glm::dmat4& mapPose, int status) {
  pelorin::vpas::FrameRequest frame;
  if (request.location) {
    pelorin::vpas::LocationRequest location;
    EXPECT_TRUE(location.ParseFromString(request.bytes));
    frame = location.frame();
  } else {
    EXPECT_TRUE(frame.ParseFromString(request.bytes));
  }
  pelorin::vpas::Answer answer;
  answer.set_frame_id(frame.frame_id());
  answer.set_location(request.location);
  pelorin::vpas::Result* result = answer.add_results();
  result->set_status(status);
  // Writes twelve values column by column: nine of rotation, then the translation at indices 9 to
  // 11.
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 3; ++r) result->mutable_pose()->add_values(mapPose[c][r]);
  }
  return answer;
}

VPASResultDataList LibraryTest::Feed(const pelorin::vpas::Answer& answer, int32_t trackID) {
  const std::string bytes = answer.SerializeAsString();
  return pb_decode(reinterpret_cast<const uint8_t*>(bytes.data()), trackID, static_cast<int32_t>(bytes.size()));
}

std::vector<float> RowsOf(const glm::dmat4& pose) {
  std::vector<float> v;
  for (int r = 0; r < 3; ++r) {
    // glm indexes the column first, so pose[c][r] with c running fastest yields rows.
    for (int c = 0; c < 3; ++c) v.push_back(static_cast<float>(pose[c][r]));
  }
  for (int r = 0; r < 3; ++r) v.push_back(static_cast<float>(pose[3][r]));
  return v;
}

glm::dmat4 PoseFromColumns(const double* v) {
  glm::dmat4 pose(1.0);
  for (int c = 0; c < 3; ++c) pose[c] = glm::dvec4(v[3 * c], v[3 * c + 1], v[3 * c + 2], 0);
  pose[3] = glm::dvec4(v[9], v[10], v[11], 1);
  return pose;
}

glm::dmat4 MakePose(double x, double y, double z, double degrees) {
  return glm::translate(glm::dmat4(1.0), glm::dvec3(x, y, z)) *
         glm::rotate(glm::dmat4(1.0), glm::radians(degrees), glm::dvec3(0, 1, 0));
}

double AngleDegrees(const glm::dmat4& a, const glm::dmat4& b) {
  // For rotations the transpose is the inverse, so this is the turn from a to b. Its trace is 1 +
  // 2 cos(angle): equal poses give 3, a cosine of 1 and 0 degrees. Rounding can push the cosine
  // just past 1, where acos would return NaN, hence the clamp.
  const glm::dmat3 relative = glm::transpose(glm::dmat3(a)) * glm::dmat3(b);
  const double cosine = std::clamp((relative[0][0] + relative[1][1] + relative[2][2] - 1) / 2, -1.0, 1.0);
  return glm::degrees(std::acos(cosine));
}

}  // namespace vpas_test
