#pragma once
// The library behind its C calls, started on a fresh "config.txt", with its callbacks recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "vpas.pb.h"
#include "vpasplugin/vpasplugin.h"

namespace vpas_test {

struct SentRequest {
  bool location = false;
  int32_t trackID = 0;
  std::string bytes;
};

/// What the callbacks received since the fixture began.
struct Recorded {
  std::vector<SentRequest> requests;
  std::vector<std::string> logLines;
};
Recorded& recorded();

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  /// init_query_system on a folder whose config.txt holds `config`.
  int32_t Start(const std::string& config = "");
  /// One tracked frame at `timeMs` with the camera at `trackingPose` in the tracking frame.
  int32_t Track(double timeMs, const glm::dmat4& trackingPose);
  /// The answer to the newest request, positioning the camera at `mapPose`.
  pelorin::vpas::Answer AnswerTo(const SentRequest& request, const glm::dmat4& mapPose, int status = 1);
  VPASResultDataList Feed(const pelorin::vpas::Answer& answer, int32_t trackID);

  std::filesystem::path dir_;
  std::vector<uint8_t> frame_ = std::vector<uint8_t>(64 * 48, 128);
};

/// 12 floats: rotation row by row, then translation.
std::vector<float> RowsOf(const glm::dmat4& pose);
glm::dmat4 PoseFromColumns(const double* values);
/// A turn of `degrees` about y, then a shift.
glm::dmat4 MakePose(double x, double y, double z, double degrees);
double AngleDegrees(const glm::dmat4& a, const glm::dmat4& b);
/// Half a turn about the camera's x axis: a tracking camera (y up, z behind) as a map camera
/// (y down, z ahead).
inline const glm::dmat4 kCameraAxes(glm::dvec4(1, 0, 0, 0), glm::dvec4(0, -1, 0, 0), glm::dvec4(0, 0, -1, 0),
                                    glm::dvec4(0, 0, 0, 1));

}  // namespace vpas_test
