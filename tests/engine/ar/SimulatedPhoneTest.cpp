// The simulated phone: its tracking frame starts where the walk starts, drifts with the distance
// walked and the time, and always maps back onto the truth; recorded walks in the pose-file form.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/ar/PoseFileWalk.h"
#include "engine/ar/SimulatedARDevice.h"
#include "tests/support/TestWorld.h"

namespace pel::test {
namespace {

// Only names the suite; the world, its clock and the temporary directory come from WorldTest.
class SimulatedPhoneTest : public WorldTest {};

TEST_F(SimulatedPhoneTest, TrackingStartsAtTheWalksStartAndDriftsAsAPhonesDoes) {
  ARPose truth{Vec3(4, 1.5f, -2), Euler(0, 90, 0)};
  SimulatedARDeviceOptions options;
  options.startSeconds = 0.5;
  // The phone reads the true pose through a reference, so changing `truth` below is what makes it
  // walk.
  SimulatedARDevice phone(world(), [&truth] { return truth; }, options);
  int changes = 0;
  phone.AddSessionStateListener([&changes](int state) { changes += state == ARFrameworkDevice::kSessionTracking; });
  ARCpuImage image;
  EXPECT_FALSE(phone.TryAcquireLatestCpuImage(image)) << "no picture before tracking";
  // The default step is 0.02 s, so 30 frames pass the 0.5 s start delay with 0.1 s to spare.
  Run(30);  // 0.6 s
  ASSERT_EQ(phone.sessionState(), ARFrameworkDevice::kSessionTracking);
  EXPECT_EQ(changes, 1);
  EXPECT_LT(glm::length(phone.cameraPose().position), 1e-5f) << "the tracking frame starts at the phone";

  // Walk 60 m east (ahead, for the phone) in 60 s, there and back.
  for (int i = 0; i < 3000; ++i) {
    // 1500 steps of 0.02 m go 30 m out and 1500 come back, at 1 m/s. The true displacement ends at
    // about zero.
    truth.position.x += i < 1500 ? 0.02f : -0.02f;
    world().Tick(0.02);
  }
  // Since the truth is back at its start, where the tracking frame has its origin, the whole
  // tracked position is drift.
  const ARPose tracked = phone.cameraPose();
  const float drift = glm::length(tracked.position);
  EXPECT_GT(drift, 0.05f) << "the walk ends where it began, its drift does not";
  EXPECT_LE(drift, 0.6f + 1e-3f) << "at most 1 % of the 60 m walked";
  const Vec3 ahead = tracked.rotation * vec3::forward;
  EXPECT_NEAR(glm::degrees(std::atan2(ahead.x, ahead.z)), 0.5f, 0.05f) << "half a degree a minute";
  // Applying the map transform to the tracked pose must cancel the drift. Column 3 of the product
  // is its translation, which is compared with the true position.
  const Mat4 back = phone.mapFromTracking() * TRS(tracked.position, tracked.rotation, vec3::one);
  EXPECT_LT(glm::length(Vec3(back[3]) - truth.position), 1e-3f);

  phone.SetTracking(false);
  EXPECT_FALSE(phone.TryAcquireLatestCpuImage(image)) << "lost tracking gives no picture";
  EXPECT_EQ(phone.frameTrackingState(), 1);
}

TEST_F(SimulatedPhoneTest, ARecordedWalkIsReadAndInterpolated) {
  const std::filesystem::path file = dir_ / "walk.txt";
  // A line holds 14 numbers: an index, the time in milliseconds, nine rotation numbers row by row,
  // and the position. The second line turns 90 degrees about y, which takes forward to +x. The
  // blank line between them is skipped.
  std::ofstream(file) << "1 0 1 0 0 0 1 0 0 0 1 0 1.5 0\n\n"
                         "2 1000 0 0 1 0 1 0 -1 0 0 2 1.5 0\n";
  std::string error;
  const std::optional<PoseFileWalk> walk = PoseFileWalk::Load(file.string(), error);
  ASSERT_TRUE(walk) << error;
  // Half a second lies midway between 0 and 1000 ms, so the position is halfway from x = 0 to x =
  // 2 and the heading is 45 degrees.
  const ARPose half = walk->At(0.5);
  EXPECT_LT(glm::length(half.position - Vec3(1, 1.5f, 0)), 1e-5f);
  const Vec3 ahead = half.rotation * vec3::forward;
  EXPECT_NEAR(glm::degrees(std::atan2(ahead.x, ahead.z)), 45, 1e-3f);
  EXPECT_EQ(walk->At(9).position, Vec3(2, 1.5f, 0)) << "after the last line the walk stands";

  struct Case {
    const char* text;
    const char* error;
  };
  // Columns count from 1, and in characters. Twelve one-digit numbers with their spaces fill 24
  // columns and "1.5" fills 25 to 27, so the missing number is reported at column 28. Equal times
  // are refused as well as falling ones, and 1e39 is above the largest float, about 3.4e38.
  for (const Case& c : {Case{"1 0 1 0 0 0 1 0 0 0 1 0 1.5\n", "line 1, column 28: needs 14 numbers, has 13"},
                        Case{"1 0 1 0 0 0 1 0 0 0 1 0 1.5 0 7\n", "line 1, column 31: needs 14 numbers, not more"},
                        Case{"1 0 1 0 0 0 1 0 0 0 1 0 1.5 0\n2 9 1 0 0 0 1 0 一 0 1 0 1.5 0\n",
                             "line 2, column 17: \"一\" is not a number"},
                        Case{"1 500 1 0 0 0 1 0 0 0 1 0 1.5 0\n2 500 1 0 0 0 1 0 0 0 1 0 1.5 0\n",
                             "line 2: the time does not increase"},
                        Case{"1 0 1 0 0 0 1 0 0 0 1 1e39 1.5 0\n", "line 1, column 23: holds a number beyond single precision"},
                        Case{"", "holds no pose"}}) {
    // Each case overwrites the same file; the stream is a temporary, so it is closed before the
    // load reads it.
    std::ofstream(file) << c.text;
    EXPECT_FALSE(PoseFileWalk::Load(file.string(), error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error << " | " << c.error;
  }
  EXPECT_FALSE(PoseFileWalk::Load((dir_ / "none.txt").string(), error));
}

}  // namespace
}  // namespace pel::test
