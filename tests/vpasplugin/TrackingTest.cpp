/*
 * Tests the library's cycle of tracked frame, request, answer and fused pose, using timestamps
 * chosen by the test and not a real clock. Answers are made from a known offset between tracking
 * and map frame, so the expected pose can be computed exactly. The tests cover when a request goes
 * out, what it contains, how fixes expire or are outvoted, and which answers are refused. Each
 * call to Track also checks that is_request_due foretold whether the frame was sent.
 */
#include <cmath>
#include <limits>

#include "LibraryFixture.h"

namespace vpas_test {
namespace {

// The true pose of the tracking frame in the map. A camera at tracking pose T has the map pose
// kOffset * T * kCameraAxes, which the pose tests use both to make answers and to check results.
const glm::dmat4 kOffset = MakePose(3, 0.5, -2, 30);

TEST_F(LibraryTest, InitQuerySystemNeedsAValidConfigFile) {
  struct Case {
    const char* text;
    bool ok;
  };
  // An empty file means defaults, comments are allowed and spaces around the equals sign are
  // optional. A line without that sign, an unknown key, a value out of range and a number with a
  // unit each make the start fail.
  for (const Case& c : {Case{"", true}, Case{"# defaults\nrequest_interval_ms = 250\njpeg_quality=90\n", true},
                        Case{"request_interval_ms 250\n", false}, Case{"colour = red\n", false},
                        Case{"jpeg_quality = 0\n", false}, Case{"answer_timeout_ms = 2s\n", false}}) {
    EXPECT_EQ(Start(c.text) == 0, c.ok) << c.text;
  }
  // A missing file is an error, unlike the empty one accepted above.
  std::filesystem::remove(dir_ / "config.txt");
  const float k[9] = {50, 0, 32, 0, 50, 24, 0, 0, 1};
  EXPECT_NE(init_query_system(64, 48, k, nullptr, 3, 2, dir_.c_str(), 1, 30), 0);
}

TEST_F(LibraryTest, NoFrameIsTrackedBeforeTheQuerySystemIsReady) {
  EXPECT_NE(Track(0, glm::dmat4(1.0)), 0);
  EXPECT_TRUE(recorded().requests.empty());
}

TEST_F(LibraryTest, RequestsKeepTheIntervalAndOneAwaitedAnswer) {
  ASSERT_EQ(Start(), 0);
  Track(0, glm::dmat4(1.0));
  ASSERT_EQ(recorded().requests.size(), 1u);
  // The 500 ms interval is over at 600 ms, so only the missing answer holds this request back.
  Track(600, glm::dmat4(1.0));
  EXPECT_EQ(recorded().requests.size(), 1u) << "the first is still awaited";
  // Taken by value, because a later request can make the vector reallocate and leave a reference
  // dangling.
  const SentRequest first = recorded().requests[0];
  EXPECT_EQ(Feed(AnswerTo(first, kOffset), first.trackID).Num, 1);
  Track(700, glm::dmat4(1.0));
  ASSERT_EQ(recorded().requests.size(), 2u);
  Track(1199, glm::dmat4(1.0));
  EXPECT_EQ(recorded().requests.size(), 2u) << "500 ms have not passed";
  // The second request left at 700 ms: 2699 is 1999 ms later and still waits, 2700 is exactly 2000
  // ms later and sends again under a new track ID.
  Track(2699, glm::dmat4(1.0));
  EXPECT_EQ(recorded().requests.size(), 2u) << "the second is awaited for 2 s";
  Track(2700, glm::dmat4(1.0));
  EXPECT_EQ(recorded().requests.size(), 3u) << "an unanswered request is given up after 2 s";
  EXPECT_NE(recorded().requests[2].trackID, recorded().requests[1].trackID);
}

TEST_F(LibraryTest, AFrameToldItIsNotDueIsNotSentEvenWhenItsOwnTimeIsDue) {
  ASSERT_EQ(Start(), 0);
  Track(0, glm::dmat4(1.0));
  const SentRequest first = recorded().requests[0];
  Feed(AnswerTo(first, kOffset), first.trackID);
  // Asked at 499 ms, the caller keeps its old image; tracked at 500 ms that image is not sent.
  EXPECT_EQ(is_request_due(499), 0);
  const std::vector<float> pose = RowsOf(glm::dmat4(1.0));
  // Called directly because Track would ask is_request_due again, at 500 ms, and get a new answer.
  // The refusal given at 499 ms has to hold for this frame; the next question, at 501 ms, allows
  // the request.
  track_frame_map(frame_.data(), 500, nullptr, pose.data(), 0, nullptr, 1, 4);
  EXPECT_EQ(recorded().requests.size(), 1u);
  Track(501, glm::dmat4(1.0));
  EXPECT_EQ(recorded().requests.size(), 2u);
}

TEST_F(LibraryTest, TheIntervalAndTimeOutComeFromTheConfig) {
  ASSERT_EQ(Start("request_interval_ms = 100\nanswer_timeout_ms = 300\n"), 0);
  Track(0, glm::dmat4(1.0));
  // The interval of 100 ms has long passed, so the wait for the answer decides: 299 ms is still
  // inside the time-out of 300 ms, and 300 ms is the first moment outside it.
  Track(299, glm::dmat4(1.0));
  EXPECT_EQ(recorded().requests.size(), 1u);
  Track(300, glm::dmat4(1.0));
  EXPECT_EQ(recorded().requests.size(), 2u);
}

TEST_F(LibraryTest, TheFrameRequestCarriesSessionPoseAndPicture) {
  ASSERT_EQ(Start(), 0);
  set_phone_type("mac", 3);
  const glm::dmat4 tracking = MakePose(1, 2, 3, 45);
  Track(1234, tracking);
  ASSERT_EQ(recorded().requests.size(), 1u);
  pelorin::vpas::FrameRequest request;
  ASSERT_TRUE(request.ParseFromString(recorded().requests[0].bytes));
  EXPECT_EQ(request.session_id(), "S");
  EXPECT_EQ(request.frame_id(), recorded().requests[0].trackID);
  EXPECT_EQ(request.timestamp_ms(), 1234);
  EXPECT_EQ(request.phone_type(), "mac");
  ASSERT_EQ(request.intrinsics_size(), 9);
  EXPECT_EQ(request.intrinsics(2), 32);
  ASSERT_EQ(request.tracking_pose().values_size(), 12);
  // The pose went in as rows of floats and is read here as columns, so this also checks the
  // reordering. The tolerance leaves room for the rounding to float.
  EXPECT_LT(AngleDegrees(PoseFromColumns(request.tracking_pose().values().data()), tracking), 0.05);
  // Index 10 is the y part of the translation, the 2 given to MakePose.
  EXPECT_NEAR(request.tracking_pose().values(10), 2, 1e-6);
  EXPECT_EQ(request.width(), 64);
  ASSERT_GT(request.jpeg().size(), 4u);
  // FF D8 are the two bytes that open every JPEG stream.
  EXPECT_EQ(static_cast<unsigned char>(request.jpeg()[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(request.jpeg()[1]), 0xD8);
}

TEST_F(LibraryTest, GetPoseCarriesTheTrackingPoseIntoTheMapFrame) {
  ASSERT_EQ(Start(), 0);
  Track(0, MakePose(0.5, 0, 0, 10));
  EXPECT_NE(get_pose().Status, 0) << "no fix yet";
  const SentRequest sent = recorded().requests[0];
  // The answer belongs to the tracking pose the request was sent with. From that pair the library
  // can work out the offset between the frames and apply it to later frames.
  Feed(AnswerTo(sent, kOffset * MakePose(0.5, 0, 0, 10) * kCameraAxes), sent.trackID);
  const glm::dmat4 later = MakePose(2, 0, 1, -40);
  // No answer arrives for this frame, so its map pose can only come from the earlier fix and the
  // new tracking pose.
  Track(100, later);
  const VPASPoseResult result = get_pose();
  ASSERT_EQ(result.Status, 0);
  const glm::dmat4 fused = PoseFromColumns(result.Pose);
  const glm::dmat4 truth = kOffset * later * kCameraAxes;
  EXPECT_LT(glm::length(glm::dvec3(fused[3] - truth[3])), 1e-6);
  EXPECT_LT(AngleDegrees(fused, truth), 1e-4);
}

TEST_F(LibraryTest, AFixCountsForItsWindowFromWhenItsAnswerCameAndOldFixesLeaveTheEstimate) {
  // With an interval of 0, only an awaited answer delays the next request, and the long time-out
  // keeps the request of 0 ms awaited past the frame at 400 ms.
  ASSERT_EQ(Start("fix_window_ms = 1000\nrequest_interval_ms = 0\nanswer_timeout_ms = 5000\n"), 0);
  const glm::dmat4 later = MakePose(0.1, 0, 0, 0) * kOffset;
  Track(0, glm::dmat4(1.0));
  Track(400, glm::dmat4(1.0));
  SentRequest sent = recorded().requests.back();
  Feed(AnswerTo(sent, kOffset * kCameraAxes), sent.trackID);  // answered after the frame at 400 ms
  struct Case {
    double timeMs;
    bool fix;
  };
  // The window of 1000 ms starts at 400 ms, the newest frame time when the answer was fed, and
  // includes its last millisecond. Counted from the request at 0 ms, the fix would already be gone
  // at 1400.
  for (const Case& c : {Case{1400, true}, Case{1401, false}}) {
    Track(c.timeMs, glm::dmat4(1.0));
    EXPECT_EQ(get_pose().Status == 0, c.fix) << c.timeMs << " ms: the answer was taken at 400 ms";
  }
  // With the first answer taken, the frame at 1400 ms sent this new request. Its answer is shifted
  // by 0.1 m, so any share of the expired fix in the estimate would exceed the tolerance of a
  // millionth of a metre.
  sent = recorded().requests.back();
  Feed(AnswerTo(sent, later * kCameraAxes), sent.trackID);
  Track(1402, glm::dmat4(1.0));
  ASSERT_EQ(get_pose().Status, 0);
  const glm::dmat4 fused = PoseFromColumns(get_pose().Pose);
  EXPECT_LT(glm::length(glm::dvec3(fused[3] - (later * kCameraAxes)[3])), 1e-6) << "the expired fix takes no part";
  EXPECT_NE(Start("fix_window_ms = 0\n"), 0);
}

TEST_F(LibraryTest, AnOutlierFixDoesNotMoveThePoseWhetherItIsOffInPlaceTurnOrBoth) {
  struct Case {
    const char* what;
    glm::dmat4 error;
  };
  for (const Case& c : {Case{"1.5 m", MakePose(1.5, 0, 0, 0)}, Case{"20 degrees", MakePose(0, 0, 0, 20)},
                        Case{"1.5 m and 20 degrees", MakePose(1.5, 0, 0, 20)}}) {
    SCOPED_TRACE(c.what);
    // Each case needs a library without the fixes of the one before. The record is not emptied,
    // which is why the loop reads the newest request and not one by index.
    reset_lib();
    ASSERT_EQ(Start(), 0);
    set_session_id("S", 1);
    double t = 0;
    for (int i = 0; i < 10; ++i, t += 500) {
      const glm::dmat4 tracking = MakePose(0.3 * i, 0, 0.1 * i, 5 * i);
      Track(t, tracking);
      const SentRequest sent = recorded().requests.back();
      // Fix 8 is the outlier, the others a few millimetres and hundredths of a degree off.
      const glm::dmat4 error = i == 8 ? c.error : MakePose(0.002 * (i % 3 - 1), 0, 0, 0.05 * (i % 2));
      // The error stands on the left, so it displaces the answer in the map frame. A plain mean
      // over the ten fixes would carry a tenth of the outlier, 0.15 m or 2 degrees, far beyond the
      // limits of 0.01 m and 0.2 degrees.
      Feed(AnswerTo(sent, error * kOffset * tracking * kCameraAxes), sent.trackID);
    }
    const glm::dmat4 tracking = MakePose(4, 0, 1, 60);
    Track(t, tracking);
    const glm::dmat4 fused = PoseFromColumns(get_pose().Pose);
    const glm::dmat4 truth = kOffset * tracking * kCameraAxes;
    EXPECT_LT(glm::length(glm::dvec3(fused[3] - truth[3])), 0.01);
    EXPECT_LT(AngleDegrees(fused, truth), 0.2);
  }
}

TEST_F(LibraryTest, BadAnswersChangeNothingAndAreLogged) {
  ASSERT_EQ(Start(), 0);
  Track(0, glm::dmat4(1.0));
  const SentRequest sent = recorded().requests[0];
  const std::string good = AnswerTo(sent, kOffset).SerializeAsString();
  pelorin::vpas::Answer wrongId = AnswerTo(sent, kOffset);
  wrongId.set_frame_id(sent.trackID + 7);
  pelorin::vpas::Answer notFinite = AnswerTo(sent, kOffset);
  // Value 9 is the x part of the translation, so the rotation stays valid and only the check for
  // finite numbers can refuse this answer.
  notFinite.mutable_results(0)->mutable_pose()->set_values(9, std::numeric_limits<double>::quiet_NaN());
  pelorin::vpas::Answer shortPose = AnswerTo(sent, kOffset);
  shortPose.mutable_results(0)->mutable_pose()->mutable_values()->RemoveLast();
  // A turn's column stretched, and one mirrored: no rotation.
  pelorin::vpas::Answer stretched = AnswerTo(sent, kOffset), mirrored = AnswerTo(sent, kOffset);
  stretched.mutable_results(0)->mutable_pose()->set_values(0, stretched.results(0).pose().values(0) * 1.01);
  // Negating the first column keeps all lengths and right angles but turns the determinant to -1,
  // so a test of lengths and angles alone would let it pass.
  for (int v = 0; v < 3; ++v) mirrored.mutable_results(0)->mutable_pose()->set_values(v, -mirrored.results(0).pose().values(v));
  const std::string bad[] = {good.substr(0, good.size() / 2), std::string("\xff\xfe\x01 not protobuf", 16),
                             wrongId.SerializeAsString(),     notFinite.SerializeAsString(),
                             shortPose.SerializeAsString(),   stretched.SerializeAsString(),
                             mirrored.SerializeAsString()};
  for (const std::string& bytes : bad) {
    // Counted anew for each answer, so every single one has to add a log line of its own.
    const size_t lines = recorded().logLines.size();
    const VPASResultDataList list =
        pb_decode(reinterpret_cast<const uint8_t*>(bytes.data()), sent.trackID, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(list.Num, 0);
    EXPECT_GT(recorded().logLines.size(), lines) << "reported through the log callback";
  }
  EXPECT_EQ(pb_decode(nullptr, 1, 10).Num, 0);
  EXPECT_NE(get_pose().Status, 0);
  // 600 ms is past the interval, so a request here would mean that a bad answer had ended the
  // wait. The good answer to the same request is then still accepted.
  Track(600, glm::dmat4(1.0));
  EXPECT_EQ(recorded().requests.size(), 1u) << "the request is still awaited";
  EXPECT_EQ(pb_decode(reinterpret_cast<const uint8_t*>(good.data()), sent.trackID, static_cast<int32_t>(good.size())).Num, 1);
  EXPECT_EQ(get_pose().Status, 0);
}

TEST_F(LibraryTest, PausedLibraryAsksNothing) {
  ASSERT_EQ(Start(), 0);
  pause_vpas_loc();
  Track(0, glm::dmat4(1.0));
  EXPECT_TRUE(recorded().requests.empty());
  resume_vpas_loc();
  // Only 10 ms after the paused frame the request goes out, so a frame tracked during the pause
  // does not start the interval.
  Track(10, glm::dmat4(1.0));
  EXPECT_EQ(recorded().requests.size(), 1u);
}

TEST_F(LibraryTest, ALocationSessionMakesTheNextRequestALocationRequest) {
  ASSERT_EQ(Start(), 0);
  set_location_data("L1", 2);
  Track(0, glm::dmat4(1.0));
  ASSERT_EQ(recorded().requests.size(), 1u);
  const SentRequest sent = recorded().requests[0];
  ASSERT_TRUE(sent.location);
  pelorin::vpas::LocationRequest request;
  ASSERT_TRUE(request.ParseFromString(sent.bytes));
  EXPECT_EQ(request.frame().session_id(), "L1");
  EXPECT_EQ(Feed(AnswerTo(sent, kOffset), 1).Num, 1);
  EXPECT_EQ(get_pose().Status, 0);
  // The location request counts for the interval like any other: the next request leaves 500 ms
  // after it, and as a plain frame request without the location data being cleared by the caller.
  Track(500, glm::dmat4(1.0));
  ASSERT_EQ(recorded().requests.size(), 2u);
  EXPECT_FALSE(recorded().requests[1].location) << "then frame requests";
}

}  // namespace
}  // namespace vpas_test
