/*
 * Tests static helpers that parse pose files, read time and device names, find the content camera
 * and show toasts, together with the text form of the tracking state. Cases that need a platform
 * swap in a host with the one answer they vary, then call the helper and look at its result or at
 * what the host recorded. Pose cases go through a real file in the fixture's directory.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/render/Camera.h"
#include "positioning/client/GlobalDataBundles.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

class GlobalDataBundlesTest : public test::WorldTest {
 protected:
  // The temporary stream closes at the end of its statement, so the text is on disk before the
  // path is returned. Each call overwrites the same file, so read one text before writing the
  // next.
  std::string WritePoseFile(const std::string& text) {
    std::string path = (dir_ / "poses.txt").string();
    std::ofstream(path) << text;
    return path;
  }
};

TEST_F(GlobalDataBundlesTest, PoseLinesOfFourteenPiecesAreParsedAndShorterOnesAreIdentity) {
  // Two leading pieces, nine rotation values row by row, then three for the translation: 2 + 9 + 3
  // = 14. Here the rows are (0, -1, 0), (1, 0, 0), (0, 0, 1) and the translation is (1.5, -2,
  // 3.25).
  const std::string fourteen = "7 1000.5 0 -1 0 1 0 0 0 0 1 1.5 -2 3.25";
  const std::string thirteen = "7 1000.5 0 -1 0 1 0 0 0 0 1 1.5 -2";
  // The second newline at the end makes an empty third line, which still yields a pose. That is
  // why three are expected, and dropping such lines would shift the index of later poses.
  auto poses = GlobalDataBundles::ReadPoseInFile(WritePoseFile(fourteen + "\n" + thirteen + "\n\n"));
  ASSERT_TRUE(poses);
  ASSERT_EQ(poses->size(), 3u);
  // Indexing is column first: parsed[1][0] is column 1, row 0, and the translation sits in column
  // 3.
  const Mat4& parsed = (*poses)[0];
  EXPECT_EQ(parsed[0][0], 0.0f);   // row 0: (0, -1, 0, 1.5)
  EXPECT_EQ(parsed[1][0], -1.0f);
  EXPECT_EQ(parsed[3][0], 1.5f);
  EXPECT_EQ(parsed[0][1], 1.0f);   // row 1: (1, 0, 0, -2)
  EXPECT_EQ(parsed[3][1], -2.0f);
  EXPECT_EQ(parsed[2][2], 1.0f);   // row 2: (0, 0, 1, 3.25)
  EXPECT_EQ(parsed[3][2], 3.25f);
  EXPECT_EQ(parsed[3][3], 1.0f);
  EXPECT_EQ((*poses)[1], Mat4(1.0f));
  EXPECT_EQ((*poses)[2], Mat4(1.0f));
}

TEST_F(GlobalDataBundlesTest, PoseFileWithANonNumberOrATrailingSpaceFails) {
  // Fourteen pieces, so the line is parsed, and the x in eleventh place fails the whole file
  // rather than only its line.
  EXPECT_FALSE(GlobalDataBundles::ReadPoseInFile(WritePoseFile("1 2 1 0 0 0 1 0 0 0 x 0 0 0\n")));
  // Thirteen numbers and a trailing space count as fourteen pieces, the last one empty. The line
  // therefore misses the identity case for short lines and fails on the empty piece.
  EXPECT_FALSE(GlobalDataBundles::ReadPoseInFile(WritePoseFile("1 2 1 0 0 0 1 0 0 0 1 0 0 \n")));
  EXPECT_FALSE(GlobalDataBundles::ReadPoseInFile((dir_ / "missing.txt").string()));
}

TEST_F(GlobalDataBundlesTest, TimeStampsInSecondsAndMillisecondsDifferByAThousand) {
  const int64_t seconds = GlobalDataBundles::GetTimeStamp(true);
  const int64_t ms = GlobalDataBundles::GetTimeStamp(false);
  // The tolerance of one second covers the fraction lost in whole seconds.
  EXPECT_NEAR(static_cast<double>(ms) / 1000.0, static_cast<double>(seconds), 1.0);
  EXPECT_GT(seconds, 1'700'000'000);
}

TEST_F(GlobalDataBundlesTest, DeviceNamesComeFromTheTableOrAreUnknown) {
  struct Model : test::RecordingHost {
    std::string model;
    std::string DeviceModel() const override { return model; }
  };
  // The test keeps its own pointer to the host so it can change the model between calls; the
  // second result shows that the name is looked up anew.
  auto device = std::make_shared<Model>();
  SetHost(world(), device);
  device->model = "iPhone12,8";
  EXPECT_EQ(GlobalDataBundles::GetDeviceTypeName(), "iPhone SE2");
  device->model = "Pixel 7";
  EXPECT_EQ(GlobalDataBundles::GetDeviceTypeName(), "Unknown");
  EXPECT_EQ(GlobalDataBundles::GenerateIphoneDeviceModel().size(), 20u);
}

TEST_F(GlobalDataBundlesTest, ContentCameraIsFoundOnceItsObjectExists) {
  // The cached camera is static and may be left from an earlier test. The null result that follows
  // must not stick, since the same call has to find the camera once it exists.
  GlobalDataBundles::sARContentCamera.Reset();
  EXPECT_EQ(GlobalDataBundles::ARContentCamera(), nullptr);
  Camera* camera = GameObject::Create("ARContentCamera")->AddComponent<Camera>();
  EXPECT_EQ(GlobalDataBundles::ARContentCamera(), camera);
}

TEST_F(GlobalDataBundlesTest, ToastGoesThroughTheUiThreadOnlyWithAnActivity) {
  struct Host : test::RecordingHost {
    bool activity = true;
    bool HasCurrentActivity() const override { return activity; }
  };
  auto host = std::make_shared<Host>();
  SetHost(world(), host);
  GlobalDataBundles::ShowAndroidToastMessage("no network");
  host->activity = false;
  GlobalDataBundles::ShowAndroidToastMessage("dropped");
  EXPECT_THAT(host->toasts, ::testing::ElementsAre("no network"));
  // Still one task after two calls: without an activity nothing is even posted to the UI thread.
  EXPECT_EQ(host->uiThreadTasks, 1);
}

TEST(VPASStateTest, FreshStateListsNoneSixTimes) {
  EXPECT_EQ(VPASState{}.ToString(),
            "Tracking state =>\nConfig: NONE\nMapId: NONE\nSession: NONE\nInit query system: NONE\n"
            "Track state: NONE\nLocate state: NONE");
  VPASState state;
  state.Session = TRACKINGSTATUS::NOSESSION;
  // Including the newline makes the match cover the whole value, not just its beginning.
  EXPECT_NE(state.ToString().find("Session: NOSESSION\n"), std::string::npos);
}

TEST(GlobalDataBundlesStartTest, StartValuesNameNoSessionAndTheLocalServer) {
  EXPECT_EQ(GlobalDataBundles::gSessionId, "session id");
  EXPECT_EQ(GlobalDataBundles::gAppId, -1);
  EXPECT_EQ(GlobalDataBundles::gVpasGenMapIdUrl, "http://127.0.0.1:8999/vpas/resourcepoiid");
  EXPECT_EQ(GlobalDataBundles::gVpasDestroySessionUrl, "http://127.0.0.1:8000/ar-vps-ui/sessiondestory");
  EXPECT_EQ(GlobalDataBundles::gVpasUploadErrorCodeUrl, "http://127.0.0.1:8100/ar-client/log_collector");
  EXPECT_EQ(GlobalDataBundles::gInvertYM * Vec4(1, 2, 3, 1), Vec4(1, -2, 3, 1));
}

}  // namespace
}  // namespace pel
