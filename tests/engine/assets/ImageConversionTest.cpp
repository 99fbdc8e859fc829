#include <gtest/gtest.h>

#include "apps/bundle/SampleMedia.h"
#include "engine/assets/ImageConversion.h"

namespace pel {
namespace {

TEST(ImageConversionTest, PngRoundTripsPixelForPixel) {
  Texture original = content::MakePicture(37, 21, 0x80c040ffu);
  original.pixels[3] = 10;
  auto decoded = DecodeImage(EncodeToPNG(original), "p");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->name, "p");
  EXPECT_EQ(decoded->width, 37);
  EXPECT_EQ(decoded->height, 21);
  EXPECT_EQ(decoded->pixels, original.pixels);
}

TEST(ImageConversionTest, JpegDecodesToItsSizeWithClosePixels) {
  Texture original = content::MakePicture(64, 32, 0x8080ffffu);
  auto decoded = DecodeImage(EncodeToJPG(original, 95));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 64);
  EXPECT_EQ(decoded->height, 32);
  EXPECT_NEAR(decoded->pixels[40 * 4 + 2], original.pixels[40 * 4 + 2], 12);
  EXPECT_EQ(decoded->pixels[3], 255);
}

TEST(ImageConversionTest, NonPicturesAndOversizedPicturesAreRefused) {
  std::string error;
  EXPECT_FALSE(DecodeImage("", {}, &error));
  EXPECT_FALSE(DecodeImage("<html>not found</html>", {}, &error));
  EXPECT_NE(error.find("not a PNG or JPEG"), std::string::npos);
  std::string png = EncodeToPNG(content::MakePicture(4, 4, 0xffffffffu));
  EXPECT_FALSE(DecodeImage(png.substr(0, png.size() / 2), {}, &error)) << "a picture cut short";
  const unsigned char size[8] = {0, 0, 0x40, 0, 0, 0, 0x40, 0};  // 16384 x 16384
  png.replace(16, 8, reinterpret_cast<const char*>(size), 8);
  EXPECT_FALSE(DecodeImage(png, {}, &error));
  EXPECT_NE(error.find("exceeds the size cap"), std::string::npos);

  Texture keep = *Texture::Solid(2, 2, 0x112233ffu);
  EXPECT_FALSE(LoadImage(keep, "nonsense"));
  EXPECT_EQ(keep.width, 2) << "a failed load leaves the texture as it was";
  EXPECT_TRUE(EncodeToPNG(Texture{}).empty());
}

}  // namespace
}  // namespace pel
