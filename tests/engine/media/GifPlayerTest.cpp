/*
 * Checks GIF decoding on its own and then playback on a scene object. The decoder tests feed it
 * generated bytes and damaged copies of them. The player tests write such bytes to a file, call
 * Init to load it, and step the world by fixed frames to see which picture is shown when. Failures
 * must come back as a text, through the error argument or the onError event.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "apps/bundle/SampleMedia.h"
#include "engine/media/GifDecoder.h"
#include "engine/media/GifPlayer.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

TEST(GifDecoderTest, FramesCarryTheirColoursDelaysAndLoopCount) {
  // Delays are given in hundredths of a second, so 10 and 25 are read back as 0.10 and 0.25.
  auto gif = DecodeGif(content::MakeGif(6, 4, {10, 25, 0}));
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->width, 6);
  EXPECT_EQ(gif->height, 4);
  ASSERT_EQ(gif->frames.size(), 3u);
  EXPECT_FLOAT_EQ(gif->frames[0].delaySeconds, 0.10f);
  EXPECT_FLOAT_EQ(gif->frames[1].delaySeconds, 0.25f);
  EXPECT_FLOAT_EQ(gif->frames[2].delaySeconds, 0.10f) << "a zero delay is shown as 0.1 s";
  EXPECT_EQ(gif->loopCount, 0);
  EXPECT_EQ(gif->frames[0].pixels[0], 230);
  EXPECT_EQ(gif->frames[1].pixels[1], 200);
  EXPECT_EQ(gif->frames[2].pixels[2], 230);
  EXPECT_EQ(gif->frames[2].pixels.size(), 6u * 4u * 4u);
}

TEST(GifDecoderTest, DamagedGifsAreRefused) {
  std::string good = content::MakeGif(6, 4, {10, 10});
  std::string error;
  EXPECT_FALSE(DecodeGif("GIF89a", &error));
  EXPECT_FALSE(DecodeGif(good.substr(0, good.size() - 12), &error)) << "cut short";
  std::string huge = good;
  // The screen width follows the six-byte signature, low byte first: 0xff + 0x7f * 256 = 32767.
  huge[6] = '\xff';
  huge[7] = '\x7f';  // a screen 32767 pixels wide
  EXPECT_FALSE(DecodeGif(huge, &error));
  EXPECT_NE(error.find("size cap"), std::string::npos);
  // An image descriptor cut short, found by fuzzing: the library has no text for its error.
  const std::string cutDescriptor(
      "GIF89a\xa0\x00\x5a\x00\x91\x00\x00\xe6\xe6\x28\x28\x28\xc8\x3c\x28\x50\xf0\xdc\x28\x21\xff\x0b"
      "NETSCAPE2.0\x03\x01\x00\x00\x00\x21\xf9\x04\x04\x0a\x00\xff\x00\x2c\x00\xff\xff\x00\x98\x60\xc8\xe2\x48",
      62);
  EXPECT_FALSE(DecodeGif(cutDescriptor, &error));
  EXPECT_NE(error.find("GIF does not decode"), std::string::npos) << error;
}

class GifPlayerTest : public test::WorldTest {
 protected:
  std::string WriteGif(const std::string& bytes) {
    std::string path = (dir_ / "ad.gif").string();
    // Binary mode keeps bytes that look like line ends unchanged, and the temporary stream closes
    // at the end of the statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

TEST_F(GifPlayerTest, PlaysEachFrameForItsDelayWithTheFrameClock) {
  GameObject* screen = GameObject::Create("Screen");
  screen->AddComponent<MeshRenderer>()->SetMaterial(std::make_shared<Material>());
  auto* player = screen->AddComponent<GifPlayer>();
  player->fileName = "file://" + WriteGif(content::MakeGif(8, 8, {10, 20, 30}));
  int readyWidth = 0;
  player->onReady = [&](int w, int) { readyWidth = w; };
  player->Play();
  // Play was called before Init, so the player has to remember the request until the file is
  // loaded.
  player->Init();
  EXPECT_EQ(readyWidth, 8) << "a local file is ready at once";
  EXPECT_EQ(player->state(), GifPlayer::State::Playing) << "a play asked before ready starts once ready";
  EXPECT_EQ(screen->GetComponent<MeshRenderer>()->material()->mainTexture(), player->texture());

  std::vector<int> shown;
  for (int i = 0; i < 33; ++i) {
    Run(1, 0.02);
    // Entry i is taken after i + 1 frames of 0.02 s: entry 4 is at 0.10 s, where frame 0 ends,
    // entry 14 at 0.30 s, and entry 29 at 0.60 s, where the loop starts over.
    shown.push_back(player->frameIndex());
  }
  // Frame 0 for 0.1 s, frame 1 for 0.2 s, frame 2 for 0.3 s, then frame 0 again.
  EXPECT_EQ(shown[3], 0);
  EXPECT_EQ(shown[4], 1);
  EXPECT_EQ(shown[13], 1);
  EXPECT_EQ(shown[14], 2);
  EXPECT_EQ(shown[28], 2);
  EXPECT_EQ(shown[29], 0);
  EXPECT_EQ(player->texture()->pixels[0], 230);

  player->Pause();
  int held = player->frameIndex();
  // These frames last 0.4 s, longer than the longest delay of 0.3 s, so a player that ignored the
  // pause would show another frame.
  Run(20, 0.02);
  EXPECT_EQ(player->frameIndex(), held);
}

TEST_F(GifPlayerTest, AMissingOrDamagedFileRaisesTheErrorEvent) {
  auto* player = GameObject::Create("Screen")->AddComponent<GifPlayer>();
  std::string error;
  player->onError = [&](const std::string& e) { error = e; };
  player->fileName = (dir_ / "none.gif").string();
  player->Init();
  EXPECT_EQ(player->state(), GifPlayer::State::Error);
  EXPECT_FALSE(error.empty());
  // Cleared so that the second failure has to raise the event again on the same player.
  error.clear();
  player->fileName = WriteGif("GIF89a-broken");
  player->Init();
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(player->texture());
}

}  // namespace
}  // namespace pel
