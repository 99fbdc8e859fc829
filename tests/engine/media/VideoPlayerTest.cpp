/*
 * Drives a VideoPlayer through the frame loop with a small generated clip and checks its events,
 * frame number, clock and texture. Decoding runs on another thread, so most tests alternate short
 * real sleeps with ticks until a condition holds, rather than trusting a fixed number of frames.
 * The simulated-time test is the exception: there each tick must itself deliver the frame that is
 * due. Local paths, a file URL and a loopback HTTP server serve as sources.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "apps/bundle/SampleMedia.h"
#include "engine/assets/ImageConversion.h"
#include "engine/media/VideoStream.h"
#include "engine/media/VideoPlayer.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

class VideoPlayerTest : public test::WorldTest {
 protected:
  void SetUp() override {
    test::WorldTest::SetUp();
    video_ = (dir_ / "clip.mp4").string();
    std::string error;
    // At 25 frames a second, frame k is due at 0.04 * k seconds, and the last of the twenty, frame
    // 19, at 0.76 s. The expected numbers in the tests below rest on this.
    ASSERT_TRUE(content::WriteVideo(video_, 64, 48, 25, 20, &error)) << error;
    player_ = GameObject::Create("Surface")->AddComponent<VideoPlayer>();
  }
  /// Runs 20 ms frames (letting the decoder's thread work) until `done` or 5 s of real time.
  bool RunUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      // Each turn moves the frame clock by 0.02 s, half a video frame, however long the real sleep
      // took.
      Run(1, 0.02);
    }
    return true;
  }

  std::string video_;
  VideoPlayer* player_ = nullptr;
};

TEST_F(VideoPlayerTest, PreparesPlaysAndStopsBackToTheStart) {
  int prepared = 0;
  player_->prepareCompleted.Add([&](VideoPlayer&) { ++prepared; });
  player_->url = video_;
  player_->Prepare();
  ASSERT_TRUE(RunUntil([&] { return player_->isPrepared(); }));
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(player_->width(), 64);
  EXPECT_EQ(player_->height(), 48);
  EXPECT_EQ(player_->frameCount(), 20);
  EXPECT_FALSE(player_->isPlaying());
  // Preparing alone shows no picture; -1 stands for no frame shown yet.
  EXPECT_EQ(player_->frame(), -1);

  player_->Play();
  ASSERT_TRUE(RunUntil([&] { return player_->frame() >= 2; }));
  EXPECT_TRUE(player_->isPlaying());
  EXPECT_EQ(player_->texture()->pixels.size(), 64u * 48u * 4u);
  // Byte 3 is the alpha of the first pixel, so the picture must be opaque.
  EXPECT_EQ(player_->texture()->pixels[3], 255);

  player_->Stop();
  player_->ReleaseTexture();
  EXPECT_FALSE(player_->isPlaying());
  EXPECT_FALSE(player_->isPrepared());
  EXPECT_EQ(player_->frame(), -1);
  EXPECT_TRUE(player_->texture()->pixels.empty());
  player_->Play();
  ASSERT_TRUE(RunUntil([&] { return player_->frame() >= 0; }));
  EXPECT_LE(player_->frame(), 1) << "playing after a stop starts from the first frame";
  // Stop also discards the preparation, so the second Play prepares again and raises the event a
  // second time.
  EXPECT_EQ(prepared, 2);
}

TEST_F(VideoPlayerTest, FramesFollowTheFrameClockAndEndOrLoop) {
  player_->url = "file://" + video_;
  int ended = 0;
  player_->loopPointReached.Add([&](VideoPlayer&) { ++ended; });
  player_->Play();
  // Seeing frame 0 first shows that playback has begun. Without this, the next wait could end at
  // once if isPlaying were still false during preparation.
  ASSERT_TRUE(RunUntil([&] { return player_->frame() == 0; }));
  ASSERT_TRUE(RunUntil([&] { return !player_->isPlaying(); }));
  EXPECT_EQ(player_->frame(), 19);
  EXPECT_EQ(ended, 1);
  EXPECT_NEAR(player_->time(), 19 * 0.04, 0.05) << "twenty frames at 25 fps end after 0.76 s of frame clock";

  player_->Stop();
  player_->isLooping = true;
  player_->Play();
  // Frame 30 is beyond the clip's last index, 19, so the number keeps counting across the loop
  // instead of starting again at 0. The event count stays at 1 from the first, unlooped run.
  ASSERT_TRUE(RunUntil([&] { return player_->frame() >= 30; }));
  EXPECT_TRUE(player_->isPlaying());
  EXPECT_EQ(ended, 1);
}

TEST_F(VideoPlayerTest, WithSimulatedTimeEachFrameShowsWhatTheClockSaysHoweverSlowTheDecoder) {
  world().time().Simulate(0, std::chrono::steady_clock::now() + std::chrono::seconds(30));
  player_->url = video_;
  player_->Play();
  // 25 video frames a second, 20 frames of clock: with no time left for the decoder, each frame
  // still shows the last video frame due.
  for (int k = 0; k < 15; ++k) {
    Run(1, 0.05);
    ASSERT_TRUE(player_->isPlaying()) << "prepared in the first frame";
    // A tick of 0.05 s is 1.25 video frames, and the integer division rounds down: k = 3 is 0.15
    // s, or 3.75 frames, which shows frame 3. The last turn, k = 14, gives 17, still short of the
    // clip's end.
    EXPECT_EQ(player_->frame(), k * 5 / 4) << "at " << player_->time() << " s";
  }
}

TEST_F(VideoPlayerTest, DeactivatingStopsPlayback) {
  player_->url = video_;
  player_->Play();
  ASSERT_TRUE(RunUntil([&] { return player_->frame() >= 1; }));
  player_->gameObject()->SetActive(false);
  EXPECT_FALSE(player_->isPlaying());
  EXPECT_FALSE(player_->isPrepared());
}

TEST_F(VideoPlayerTest, AVideoThatCannotBeOpenedRaisesTheErrorEvent) {
  std::string error;
  player_->errorReceived.Add([&](VideoPlayer&, const std::string& e) { error = e; });
  player_->url = (dir_ / "none.mp4").string();
  player_->Play();
  ASSERT_TRUE(RunUntil([&] { return !error.empty(); }));
  EXPECT_FALSE(player_->isPlaying());
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // player opens it.
  std::ofstream(dir_ / "text.mp4") << "not a video at all";
  // Without clearing, the wait below would be met by the first file's error.
  error.clear();
  player_->url = (dir_ / "text.mp4").string();
  player_->Play();
  ASSERT_TRUE(RunUntil([&] { return !error.empty(); }));
}

TEST_F(VideoPlayerTest, AFrameLargerThanTheCapEndsPlaybackWithAnError) {
  // The first two pictures are small, so the clip opens normally and the size only passes the cap
  // in the middle of the stream.
  std::ofstream clip(dir_ / "grows.mjpeg", std::ios::binary);
  clip << EncodeToJPG(*Texture::Solid(16, 16, 0xff0000ffu)) << EncodeToJPG(*Texture::Solid(16, 16, 0xff0000ffu))
       << EncodeToJPG(*Texture::Solid(kMaxVideoSide + 8, 16, 0x00ff00ffu));
  clip.close();
  std::string error;
  player_->errorReceived.Add([&](VideoPlayer&, const std::string& e) { error = e; });
  player_->url = (dir_ / "grows.mjpeg").string();
  player_->Play();
  ASSERT_TRUE(RunUntil([&] { return !error.empty(); }));
  EXPECT_NE(error.find("frame's size exceeds the cap"), std::string::npos) << error;
  EXPECT_FALSE(player_->isPlaying());
}

TEST_F(VideoPlayerTest, PlaysFromAnHttpAddress) {
  std::ifstream in(video_, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string body = bytes.str();
  httplib::Server server;
  server.Get("/clip.mp4", [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "video/mp4"); });
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  player_->url = "http://127.0.0.1:" + std::to_string(port) + "/clip.mp4";
  player_->Play();
  // The result is kept and checked after the join: a failing ASSERT here would return with the
  // thread still joinable, and destroying such a thread terminates the program.
  bool played = RunUntil([&] { return player_->frame() >= 2; });
  player_->Stop();
  server.stop();
  thread.join();
  EXPECT_TRUE(played);
}

}  // namespace
}  // namespace pel
