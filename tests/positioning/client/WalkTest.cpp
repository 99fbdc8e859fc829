// The whole exchange: a session opened with a running pelorin-vps, a simulated walk tracked by
// the library, its requests posted by the client and the answers fed back, the fused pose
// checked against the walk's truth.
#include <cmath>
#include <fstream>
#include <regex>

#include <glm/gtc/matrix_transform.hpp>

#include "positioning/client/GlobalDataBundles.h"
#include "positioning/client/HttpTaskUtility.h"
#include "tests/positioning/client/PositioningFixture.h"
#include "tests/support/ChildProcess.h"

namespace pel::test {
namespace {

using G = GlobalDataBundles;

/// Half a turn about x: the tracking frame (y up) into the map frame (y down), and a tracking
/// camera (y up, z behind) into a map camera (y down, z ahead).
const glm::dmat4 kCameraAxes(glm::dvec4(1, 0, 0, 0), glm::dvec4(0, -1, 0, 0), glm::dvec4(0, 0, -1, 0),
                             glm::dvec4(0, 0, 0, 1));

/// The camera along a walk in the tracking frame: a 2 m circle at walking pace, facing ahead.
glm::dmat4 WalkPose(double seconds) {
  const double angle = seconds * 0.5;
  const glm::dvec3 at(2 * std::cos(angle), 1.4, 2 * std::sin(angle));
  return glm::translate(glm::dmat4(1.0), at) * glm::rotate(glm::dmat4(1.0), -angle, glm::dvec3(0, 1, 0));
}

std::vector<float> Rows(const glm::dmat4& pose) {
  std::vector<float> v;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) v.push_back(static_cast<float>(pose[c][r]));
  }
  for (int r = 0; r < 3; ++r) v.push_back(static_cast<float>(pose[3][r]));
  return v;
}

glm::dmat4 FromColumns(const double* v) {
  glm::dmat4 pose(1.0);
  for (int c = 0; c < 3; ++c) pose[c] = glm::dvec4(v[3 * c], v[3 * c + 1], v[3 * c + 2], 0);
  pose[3] = glm::dvec4(v[9], v[10], v[11], 1);
  return pose;
}

double AngleDegrees(const glm::dmat4& a, const glm::dmat4& b) {
  const glm::dmat3 relative = glm::transpose(glm::dmat3(a)) * glm::dmat3(b);
  return glm::degrees(std::acos(std::clamp((relative[0][0] + relative[1][1] + relative[2][2] - 1) / 2, -1.0, 1.0)));
}

TEST_F(PositioningTest, TheFusedPoseFollowsTheTruthOfASimulatedWalk) {
  ChildProcess vps(PELORIN_VPS_BIN, {"--port", "0", "--map-id-port", "0", "--log-port", "0", "--offset", "3,0,-2,30",
                                     "--noise-m", "0.005", "--noise-deg", "0.1", "--drop-rate", "0.1"});
  std::string line;
  ASSERT_TRUE(vps.ReadLine(line)) << vps.Errors();
  std::smatch ports;
  ASSERT_TRUE(std::regex_search(line, ports, std::regex("(http://[^ ]+) (http://[^ ]+) (http://[^ ]+)"))) << line;
  const std::string base = ports[1].str() + "/ar-vps-ui/";
  G::gVpasCreateSessionUrl = base + "createsession";
  G::gVpasDestroySessionUrl = base + "sessiondestory";
  G::gVpasTrackFrameUrl = base + "trackframe";
  G::gVpasGetLocationUrl = base + "getlocation";
  G::gVpasUploadErrorCodeUrl = ports[3].str() + "/ar-client/log_collector";

  reset_lib();
  std::ofstream(dir_ / "config.txt") << "request_interval_ms = 500\nanswer_timeout_ms = 2000\n";
  const float k[9] = {120, 0, 64, 0, 120, 36, 0, 0, 1};
  ASSERT_EQ(init_query_system(128, 72, k, nullptr, 3, 2, dir_.c_str(), 1, 30), 0);
  register_function_callback(HttpTaskUtility::TrackFrameInServer);
  register_function_callback_getlocation(HttpTaskUtility::GetLocationInServer);
  HttpTaskUtility::Instance()->CreateSessionWithMapId(120, 109, 0);
  ASSERT_TRUE(RunUntil([] { return G::gIfCreateSessionSuccess; }));

  const glm::dmat4 offset = glm::translate(glm::dmat4(1.0), glm::dvec3(3, 0, -2)) *
                            glm::rotate(glm::dmat4(1.0), glm::radians(30.0), glm::dvec3(0, 1, 0));
  std::vector<uint8_t> frame(128 * 72, 100);
  const double startMs = static_cast<double>(G::GetTimeStamp(false));
  double worstMetres = 0, worstDegrees = 0;
  int checked = 0;
  for (int i = 0; i < 360; ++i) {
    const double seconds = i / 30.0;
    const glm::dmat4 tracking = WalkPose(seconds);
    const std::vector<float> pose = Rows(tracking);
    track_frame_map(frame.data(), startMs + seconds * 1000, nullptr, pose.data(), 0, nullptr, 1, 4);
    const VPASPoseResult fused = get_pose();
    if (seconds >= 3) {
      ASSERT_EQ(fused.Status, 0) << "at " << seconds << " s";
      const glm::dmat4 truth = offset * kCameraAxes * tracking * kCameraAxes, estimate = FromColumns(fused.Pose);
      worstMetres = std::max(worstMetres, glm::length(glm::dvec3(estimate[3] - truth[3])));
      worstDegrees = std::max(worstDegrees, AngleDegrees(estimate, truth));
      ++checked;
    }
    RunFor(3);
  }
  EXPECT_GT(checked, 200);
  EXPECT_LT(worstMetres, 0.05);
  EXPECT_LT(worstDegrees, 1.0);
}

}  // namespace
}  // namespace pel::test
