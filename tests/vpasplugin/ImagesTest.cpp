/*
 * Checks the library's image helpers on pictures small enough to work out by hand, plus two larger
 * frames for rotation. The results come back as pointers that the tests read or copy and do not
 * free. An unsupported angle or an empty target size gives null.
 */
#include <gtest/gtest.h>

#include <vector>

#include "vpasplugin/vpasplugin.h"

namespace {

// 3 x 2:  1 2 3
//         4 5 6
const std::vector<uint8_t> kPlane = {1, 2, 3, 4, 5, 6};

// A quarter turn makes the 3 x 2 plane 2 wide and 3 high: the left column, read upwards as 4 1,
// becomes the top row.
TEST(VpasImagesTest, RotateTurnsClockwise) {
  struct Case {
    int angle;
    std::vector<uint8_t> expected;
  };
  for (const Case& c : {Case{90, {4, 1, 5, 2, 6, 3}}, Case{180, {6, 5, 4, 3, 2, 1}}, Case{270, {3, 6, 2, 5, 1, 4}}}) {
    const uint8_t* turned = rotate_image(kPlane.data(), 3, 2, c.angle);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(turned, turned + 6), c.expected) << c.angle;
  }
  EXPECT_EQ(rotate_image(kPlane.data(), 3, 2, 45), nullptr);
}

TEST(VpasImagesTest, RotateKeepsEveryPixelOfFramesOfAnySize) {
  for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{37, 21}}) {
    std::vector<uint8_t> frame(width * height);
    // The row number keeps rows distinct: 1280 * 7 is a multiple of 256, so without it every row
    // of the wide frame would be the same.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7 + i / width);
    const uint8_t* clockwise = rotate_image(frame.data(), width, height, 90);
    // Copied before the second call, so the comparison holds even if both calls return the same
    // buffer.
    const std::vector<uint8_t> turned(clockwise, clockwise + frame.size());
    const uint8_t* back = rotate_image(frame.data(), width, height, 270);
    int wrong = 0;
    // (x, y) lands at row x, column height-1-y of the height-wide result (270: row width-1-x, column y).
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        wrong += turned[x * height + (height - 1 - y)] != frame[y * width + x];
        wrong += back[(width - 1 - x) * height + y] != frame[y * width + x];
      }
    }
    EXPECT_EQ(wrong, 0) << width << " x " << height;
  }
}

// White stays at 255 while the three pure colours add up to 253, so the fraction is dropped after
// the weighted channels are summed, not for each channel.
TEST(VpasImagesTest, GrayWeighsTheChannels) {
  const std::vector<uint8_t> rgb = {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  const uint8_t* gray = convert_rgb_to_gray(rgb.data(), 4, 1);
  EXPECT_EQ(std::vector<uint8_t>(gray, gray + 4), (std::vector<uint8_t>{255, 76, 149, 28}));
}

// Equal sizes return the source unchanged; a single pixel is the mean of all four, (0 + 100 + 200
// + 100) / 4 = 100.
TEST(VpasImagesTest, ResizeIsBilinear) {
  const std::vector<uint8_t> source = {0, 100, 200, 100};
  const uint8_t* same = resize_image(source.data(), 2, 2, 2, 2, 1);
  EXPECT_EQ(std::vector<uint8_t>(same, same + 4), source);
  const uint8_t* one = resize_image(source.data(), 2, 2, 1, 1, 1);
  EXPECT_EQ(one[0], 100);
  EXPECT_EQ(resize_image(source.data(), 2, 2, 0, 1, 1), nullptr);
}

}  // namespace
