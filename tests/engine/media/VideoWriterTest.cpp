/*
 * Encodes short videos of plain colour and decodes them again to check size, order, rate and time
 * stamps, then checks how a recorder turns an uneven clock into a constant frame rate. Colours are
 * compared with loose thresholds because encoding does not keep them exactly. VideoStream delivers
 * frames as they become ready, so the reading loops poll it until it finishes or a real-time
 * deadline passes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/media/VideoRecorder.h"
#include "engine/media/VideoStream.h"
#include "engine/media/VideoWriter.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

class VideoWriterTest : public test::WorldTest {};

TEST_F(VideoWriterTest, FramesComeBackInOrderAtTheirRate) {
  std::string path = (dir_ / "run.mp4").string();
  std::string error;
  auto writer = VideoWriter::Open(path, 65, 48, 30, &error);
  ASSERT_TRUE(writer) << error;
  EXPECT_EQ(writer->width(), 64) << "rounded down to an even size";
  // The 128 by 96 pictures must be scaled to the video's 64 by 48. Fifteen red ones followed by
  // fifteen blue ones make the order visible at both ends.
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(writer->AddFrame(*Texture::Solid(128, 96, i < 15 ? 0xe02020ffu : 0x2020e0ffu)));
  ASSERT_TRUE(writer->Finish(&error)) << error;
  EXPECT_FALSE(writer->AddFrame(*Texture::Solid(4, 4, 0xffffffffu))) << "finished";
  EXPECT_FALSE(writer->AddFrame(Texture{})) << "an empty picture";

  VideoStream stream(path, false);
  VideoInfo info;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!stream.Ready(info) && !stream.Failed(error) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(stream.Ready(info)) << error;
  EXPECT_EQ(info.width, 64);
  EXPECT_EQ(info.height, 48);
  EXPECT_NEAR(info.frameRate, 30, 0.01);
  DecodedFrame frame;
  int taken = 0;
  // At time 0 just the first frame is due, which leaves a red picture to examine.
  ASSERT_TRUE(stream.TakeDue(0, frame, taken));
  EXPECT_GT(frame.pixels[0], 150) << "the first frames are red";
  EXPECT_LT(frame.pixels[2], 100);
  while (!stream.Finished() && std::chrono::steady_clock::now() < deadline) {
    // Time 100 is far past the end, so whatever has been decoded is due at once, and frame is left
    // holding the last picture.
    stream.TakeDue(100, frame, taken);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The count runs on across calls, so the 30 includes the frame taken at time 0.
  EXPECT_EQ(taken, 30);
  // Frames count from 0, so the thirtieth is stamped 29/30 s.
  EXPECT_NEAR(frame.seconds, 29 / 30.0, 1e-3);
  EXPECT_GT(frame.pixels[2], 150) << "the last frames are blue";
  EXPECT_LT(frame.pixels[0], 100);
}

// Rows of 2,160 bytes are no multiple of the scaler's vector width: decoding must keep within
// each frame's pixels (the sanitizer build, or glibc's malloc check, catches a write past them).
TEST_F(VideoWriterTest, APhoneShapedVideoDecodesWithinItsFrames) {
  const std::string path = (dir_ / "phone.mp4").string();
  std::string error;
  auto writer = VideoWriter::Open(path, 540, 1170, 30, &error);
  ASSERT_TRUE(writer) << error;
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(writer->AddFrame(*Texture::Solid(540, 1170, 0x30a030ffu)));
  ASSERT_TRUE(writer->Finish(&error)) << error;
  VideoStream stream(path, false);
  DecodedFrame frame;
  int taken = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!stream.Finished() && !stream.Failed(error) && std::chrono::steady_clock::now() < deadline) {
    stream.TakeDue(100, frame, taken);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(taken, 6) << error;
  ASSERT_EQ(frame.pixels.size(), 540u * 1170u * 4u);
  // Pixels are four bytes in red, green, blue, alpha order, so the third byte from the end is the
  // last pixel's green. It was written as 0xa0, or 160, which leaves room for coding loss.
  EXPECT_GT(frame.pixels[frame.pixels.size() - 3], 120) << "the last pixel is green";
}

TEST_F(VideoWriterTest, AVideoThatCannotBeWrittenIsRefusedAtOnce) {
  std::string error;
  EXPECT_FALSE(VideoWriter::Open((dir_ / "missing" / "run.mp4").string(), 64, 48, 30, &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_FALSE(VideoWriter::Open((dir_ / "run.mp4").string(), 0, 48, 30, &error));
}

TEST_F(VideoWriterTest, ARecordingKeepsToSimulatedTime) {
  auto writer = VideoWriter::Open((dir_ / "run.mp4").string(), 32, 32, 30);
  ASSERT_TRUE(writer);
  VideoRecorder recorder(std::move(writer), 30);
  auto screen = Texture::Solid(32, 32, 0x808080ffu);
  // By time t the video must hold floor(t * 30) + 1 frames: 0.1 s gives 4, 0.11 s still gives 4,
  // and 1.2 s gives 37. One capture after a gap therefore adds several frames, while one that is
  // not due adds none and still succeeds.
  struct Step {
    double clock;
    bool due;
    int frames;
  };
  // Frames of 0.1 s, then of 0.01 s, then one of a whole second.
  for (const Step& step : {Step{0, true, 1}, Step{0.1, true, 4}, Step{0.11, false, 4}, Step{0.2, true, 7}, Step{0.21, false, 7},
                           Step{1.2, true, 37}}) {
    EXPECT_EQ(recorder.Due(step.clock), step.due) << "at " << step.clock << " s";
    ASSERT_TRUE(recorder.Capture(step.clock, *screen));
    EXPECT_EQ(recorder.frameCount(), step.frames) << "at " << step.clock << " s";
  }
  EXPECT_TRUE(recorder.Finish());

  // A recorder accepts a null writer; its calls then return false, so a caller needs no check of
  // its own.
  VideoRecorder none(nullptr, 30);
  EXPECT_FALSE(none.Capture(1, *screen)) << "a video that could not be started records nothing";
  EXPECT_FALSE(none.Finish());
}

}  // namespace
}  // namespace pel
