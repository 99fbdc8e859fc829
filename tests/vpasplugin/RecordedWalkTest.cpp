/*
 * Plays folders of small binary PGM pictures through the library's recorded-walk calls. One test
 * steps frame by frame, one asks by time using a pose file, and one checks that a folder without
 * usable frames is refused.
 */
#include <fstream>

#include "LibraryFixture.h"

namespace vpas_test {
namespace {

// A 4 x 2 picture of one grey value. The comment line in the header has to be skipped by the
// reader.
void WriteFrame(const std::filesystem::path& path, uint8_t value) {
  std::ofstream out(path, std::ios::binary);
  out << "P5\n# walk\n4 2\n255\n";
  for (int i = 0; i < 8; ++i) out.put(static_cast<char>(value));
}

TEST_F(LibraryTest, ARecordedWalkPlaysItsFramesInOrder) {
  // Written in reverse, so playing in creation order would fail.
  WriteFrame(dir_ / "000002.pgm", 20);
  WriteFrame(dir_ / "000001.pgm", 10);
  ASSERT_EQ(init_video(dir_.c_str()), 1);
  CameraFrameData frame = decode_video();
  EXPECT_EQ(frame.FrameID, 1);
  EXPECT_EQ(frame.FrameDataY[0], 10);
  frame = decode_video();
  EXPECT_EQ(frame.FrameID, 2);
  EXPECT_EQ(frame.FrameDataForAlgo[7], 20);
  EXPECT_EQ(get_video_end(), 0);
  // The end is flagged once a read goes past the last frame, not when that frame is delivered.
  EXPECT_EQ(decode_video().FrameID, -2);
  EXPECT_EQ(get_video_end(), 1);
}

TEST_F(LibraryTest, ARecordedWalkFollowsThePoseFileTimes) {
  WriteFrame(dir_ / "000001.pgm", 10);
  WriteFrame(dir_ / "000002.pgm", 20);
  std::ofstream(dir_ / "poses.txt") << "1 0 1 0 0 0 1 0 0 0 1 0 0 0\n2 100 1 0 0 0 1 0 0 0 1 0 0 0\n";
  ASSERT_EQ(init_video(dir_.c_str()), 1);
  // The first call sets the start, so the second frame, at 100 ms in the pose file, is due at
  // 5100.
  EXPECT_EQ(render_frame_only_loc(5000).FrameID, 1);
  EXPECT_EQ(render_frame_only_loc(5050).FrameID, 0) << "still the first frame";
  EXPECT_EQ(render_frame_only_loc(5100).FrameID, 2);
  EXPECT_EQ(render_frame_only_loc(9000).FrameID, -2);
}

TEST_F(LibraryTest, AFolderWithoutFramesIsNoWalk) {
  EXPECT_EQ(init_video(dir_.c_str()), 0);
  std::ofstream(dir_ / "000001.pgm") << "P2 not binary";
  EXPECT_EQ(init_video(dir_.c_str()), 0);
  EXPECT_FALSE(recorded().logLines.empty());
}

}  // namespace
}  // namespace vpas_test
