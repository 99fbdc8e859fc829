/*
 * Encodes gray pictures as PNG and decodes them again, checking that samples survive at both bit
 * depths. The general image decoder reads the same bytes as a second opinion, so an error shared
 * by the encoder and its own decoder would still show.
 */
#include <gtest/gtest.h>

#include "engine/assets/GrayPng.h"
#include "engine/assets/ImageConversion.h"
#include "engine/render/Texture.h"

namespace pel {
namespace {

TEST(GrayPngTest, SixteenBitSamplesKeepTheirValueAndTheFilesByteOrder) {
  // 0x1234 and 0xABCD have different high and low bytes, so swapped byte order cannot go
  // unnoticed.
  GrayPicture depth{3, 2, 16, {0, 0x1234, 0xABCD, 65535, 1, 4000}};
  const std::string png = EncodeGrayPNG(depth);
  ASSERT_FALSE(png.empty());
  std::optional<GrayPicture> back = DecodeGrayPNG(png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->bitDepth, 16);
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->samples, depth.samples);
  // Any PNG reader sees the same picture: at 8 bits it keeps each sample's high byte.
  std::shared_ptr<Texture> seen = DecodeImage(png);
  ASSERT_TRUE(seen);
  // The decoded texture has four bytes a pixel, so index 4 is the second pixel's first channel and
  // index 8 the third's.
  EXPECT_EQ(seen->pixels[4], 0x12);
  EXPECT_EQ(seen->pixels[8], 0xAB);
}

TEST(GrayPngTest, EightBitPicturesRoundTripAndOtherPicturesAreRefused) {
  GrayPicture frame{2, 2, 8, {0, 100, 200, 255}};
  std::optional<GrayPicture> back = DecodeGrayPNG(EncodeGrayPNG(frame));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->bitDepth, 8);
  EXPECT_EQ(back->samples, frame.samples);
  EXPECT_EQ(DecodeImage(EncodeGrayPNG(frame))->pixels[4], 100);

  EXPECT_TRUE(EncodeGrayPNG({2, 2, 8, {1, 2, 3}}).empty()) << "too few samples";
  std::string error;
  // A colour picture is a valid PNG but not a gray one, so it is refused with a reason.
  EXPECT_FALSE(DecodeGrayPNG(EncodeToPNG(*Texture::Solid(2, 2, 0xff0000ffu)), &error));
  EXPECT_EQ(error, "not an 8- or 16-bit gray PNG");
  EXPECT_FALSE(DecodeGrayPNG("not a picture"));
}

}  // namespace
}  // namespace pel
