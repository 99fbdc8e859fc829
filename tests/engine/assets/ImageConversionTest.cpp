/*
 * Feeds DecodeImage with pictures from the engine's own encoders and with PNG and JPEG files made
 * by hand, and compares the resulting RGBA bytes or the refusal text. BigEndian, Compressed and
 * CompressedWithZeros supply the parts that PngFile joins into chunks, while Jpeg calls TurboJPEG
 * for pixel formats the engine's encoder is not asked for. Many cases are about limits: size caps,
 * files cut short, data after the last row and formats that must not be recognised.
 */
#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <zlib.h>

#include "apps/bundle/SampleMedia.h"
#include "engine/assets/ImageConversion.h"

namespace pel {
namespace {

// PNG stores its integers with the highest byte first: 37 becomes 00 00 00 25 in hex.
std::string BigEndian(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string Compressed(const std::string& raw) {
  // compressBound gives the largest size the result can have. compress2 replaces size with the
  // real length, and the resize trims the rest.
  uLongf size = compressBound(raw.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9);
  out.resize(size);
  return out;
}

/// A zlib stream of `rows` followed by `extraMiB` MiB of zeros, built from one repeated block
/// so that even gigabytes are quick to make.
std::string CompressedWithZeros(const std::string& rows, int extraMiB) {
  z_stream z{};
  deflateInit(&z, 9);
  std::string out;
  // Runs one deflate call on the shared stream z and returns what it wrote. The bound plus 64
  // spare bytes leaves room for the whole output in that one call, and avail_out tells how much of
  // the buffer stayed unused.
  auto pump = [&](const std::string& in, int flush) {
    std::string buffer(deflateBound(&z, in.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(buffer.data());
    z.avail_out = static_cast<uInt>(buffer.size());
    deflate(&z, flush);
    buffer.resize(buffer.size() - z.avail_out);
    return buffer;
  };
  out = pump(rows, Z_FULL_FLUSH);
  // After a full flush nothing refers back, so the block for one MiB of zeros repeats as it is.
  std::string zeros = pump(std::string(1 << 20, '\0'), Z_FULL_FLUSH);
  // The copies are appended without passing through deflate. The closing checksum therefore covers
  // the rows and one block whatever extraMiB is, so the result suits only readers that stop before
  // the end of the stream.
  for (int i = 0; i < extraMiB; ++i) out += zeros;
  out += pump({}, Z_FINISH);
  deflateEnd(&z);
  return out;
}

/// PNG files put together chunk by chunk, for the kinds and damages an encoder does not make.
class PngFile {
 public:
  // Writes the 13-byte IHDR: two 4-byte sizes, depth, colour type, and three zeros for
  // compression, filter and interlace, which means no interlacing.
  PngFile(uint32_t width, uint32_t height, int depth, int colourType) {
    Chunk("IHDR", BigEndian(width) + BigEndian(height) + static_cast<char>(depth) + static_cast<char>(colourType) +
                      std::string(3, '\0'));
  }
  PngFile& Chunk(const std::string& type, const std::string& data) {
    // The checksum covers the type and the data but not the length, so those two are joined first.
    std::string typed = type + data;
    bytes_ += BigEndian(static_cast<uint32_t>(data.size())) + typed +
              BigEndian(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
    return *this;
  }
  /// Scanlines, each with its filter byte first.
  PngFile& Rows(const std::string& scanlines) { return Chunk("IDAT", Compressed(scanlines)); }
  std::string Bytes() const { return bytes_; }
  // Appends IEND to this object as well as returning the bytes. Call it once, or on a copy if the
  // file without its end is still needed.
  std::string End() { return Chunk("IEND", {}).Bytes(); }

 private:
  std::string bytes_ = "\x89PNG\r\n\x1A\n";
};

std::string Jpeg(int width, int height, int pixelFormat, int subsampling, const std::vector<unsigned char>& pixels) {
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With out null, TurboJPEG allocates the buffer. The bytes are copied into the string before
  // tjFree releases it. The pitch of 0 means tightly packed rows, and 95 is the quality.
  tjCompress2(handle, pixels.data(), width, 0, height, pixelFormat, &out, &size, subsampling, 95, 0);
  std::string jpeg(reinterpret_cast<char*>(out), size);
  tjFree(out);
  tjDestroy(handle);
  return jpeg;
}

std::vector<uint8_t> Rgba(std::initializer_list<int> values) { return std::vector<uint8_t>(values.begin(), values.end()); }

TEST(ImageConversionTest, PngRoundTripsPixelForPixel) {
  Texture original = content::MakePicture(37, 21, 0x80c040ffu);
  // Makes the first pixel translucent, so the round trip also proves that alpha survives.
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
  // Compares the blue byte of pixel 40 in the first row. JPEG is lossy, hence the margin of 12. It
  // has no alpha, so byte 3 must be filled in as 255.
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
  // 0x4000 is 16384, written over the width and height at offset 16. The header's checksum is left
  // stale, and the error must still name the size cap.
  const unsigned char size[8] = {0, 0, 0x40, 0, 0, 0, 0x40, 0};  // 16384 x 16384
  png.replace(16, 8, reinterpret_cast<const char*>(size), 8);
  EXPECT_FALSE(DecodeImage(png, {}, &error));
  EXPECT_NE(error.find("exceeds the size cap"), std::string::npos);

  Texture keep = *Texture::Solid(2, 2, 0x112233ffu);
  EXPECT_FALSE(LoadImage(keep, "nonsense"));
  EXPECT_EQ(keep.width, 2) << "a failed load leaves the texture as it was";
  EXPECT_TRUE(EncodeToPNG(Texture{}).empty());
}

TEST(ImageConversionTest, EveryKindOfPngBecomesRgbaWithItsTransparency) {
  struct Case {
    const char* kind;
    std::string png;
    std::vector<uint8_t> rgba;
  };
  // Filter type 0 means the row's bytes are stored as they are, so the pixel bytes in the cases
  // can be read directly.
  const std::string noFilter(1, '\0');
  // Low depths are stretched to 0..255: 0x70 holds the 2-bit levels 1 and 3, which become 85 and
  // 255, and tRNS makes level 1 transparent. 16-bit samples keep their high byte, so 0x01FF gives
  // 1, not 2. The palette byte 0x01 holds indices 0 and 1. tRNS covers only the first, so the
  // second stays at 255. Data containing zero bytes is given an explicit length, since a plain
  // literal would end at the first one.
  const Case cases[] = {
      {"gray 1-bit", PngFile(2, 1, 1, 0).Rows(noFilter + "\x80").End(), Rgba({255, 255, 255, 255, 0, 0, 0, 255})},
      {"gray 2-bit, one level transparent", PngFile(2, 1, 2, 0).Chunk("tRNS", std::string("\0\1", 2)).Rows(noFilter + "\x70").End(),
       Rgba({85, 85, 85, 0, 255, 255, 255, 255})},
      {"gray 8-bit", PngFile(2, 1, 8, 0).Rows(noFilter + std::string("\x00\x80", 2)).End(), Rgba({0, 0, 0, 255, 128, 128, 128, 255})},
      {"gray 16-bit", PngFile(2, 1, 16, 0).Rows(noFilter + "\x12\x34\xAB\xCD").End(), Rgba({18, 18, 18, 255, 171, 171, 171, 255})},
      {"gray and alpha", PngFile(2, 1, 8, 4).Rows(noFilter + "\x0A\x14\x1E\x28").End(), Rgba({10, 10, 10, 20, 30, 30, 30, 40})},
      {"RGB, one colour transparent", PngFile(2, 1, 8, 2).Chunk("tRNS", std::string("\0\1\0\2\0\3", 6)).Rows(noFilter + "\1\2\3\4\5\6").End(),
       Rgba({1, 2, 3, 0, 4, 5, 6, 255})},
      {"RGB 16-bit", PngFile(1, 1, 16, 2).Rows(noFilter + "\x01\xFF\x02\xFF\x03\xFF").End(), Rgba({1, 2, 3, 255})},
      {"RGBA", PngFile(1, 1, 8, 6).Rows(noFilter + "\x09\x08\x07\x06").End(), Rgba({9, 8, 7, 6})},
      {"RGBA 16-bit", PngFile(1, 1, 16, 6).Rows(noFilter + std::string("\x09\0\x08\0\x07\0\x06\0", 8)).End(), Rgba({9, 8, 7, 6})},
      {"palette 4-bit, first entry translucent",
       PngFile(2, 1, 4, 3).Chunk("PLTE", "\x10\x20\x30\x40\x50\x60").Chunk("tRNS", "\x80").Rows(noFilter + "\x01").End(),
       Rgba({16, 32, 48, 128, 64, 80, 96, 255})},
  };
  for (const Case& c : cases) {
    std::string error;
    auto decoded = DecodeImage(c.png, {}, &error);
    ASSERT_TRUE(decoded) << c.kind << ": " << error;
    EXPECT_EQ(decoded->pixels, c.rgba) << c.kind;
  }
}

TEST(ImageConversionTest, DamagedPngsAreReadAsBeforeAndCutOnesRefused) {
  PngFile base(1, 1, 8, 6);
  base.Rows(std::string("\0\1\2\3\4", 5));
  // End runs on a copy, so base stays without its IEND chunk for the check further down.
  std::string whole = PngFile(base).End();
  std::string badChecksum = whole;
  // The closing IEND chunk takes 12 bytes: length, type and checksum of 4 each. The 13th byte from
  // the end is thus the last one before it.
  badChecksum[whole.size() - 13] ^= 1;  // the last byte of the image data's checksum
  EXPECT_TRUE(DecodeImage(badChecksum)) << "checksums are not checked";
  EXPECT_TRUE(DecodeImage(whole + "trailing bytes"));
  std::string error;
  EXPECT_FALSE(DecodeImage(base.Bytes(), {}, &error)) << "no end chunk: the file was cut short";
  EXPECT_NE(error.find("does not decode"), std::string::npos);
  EXPECT_FALSE(DecodeImage(PngFile(1, 2, 8, 6).Rows(std::string("\0\1\2\3\4", 5)).End())) << "a row missing";
}

TEST(ImageConversionTest, PngDataPastTheLastRowIsNeverUnpacked) {
  // About 2 MB on disk, 2 GiB unpacked, for one pixel.
  std::string rows("\0\x11\x22\x33\x44", 5);
  std::string bomb = PngFile(1, 1, 8, 6).Chunk("IDAT", CompressedWithZeros(rows, 2048)).End();
  ASSERT_LT(bomb.size(), 4u << 20);
  std::string error;
  auto decoded = DecodeImage(bomb, {}, &error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_EQ(decoded->pixels, Rgba({0x11, 0x22, 0x33, 0x44}));

  // Proof that nothing past the rows is unpacked: there the stream is cut off inside a block.
  std::string rowsThenJunk = CompressedWithZeros(rows, 0);
  // The 6 bytes are a 2-byte empty final block and the 4-byte checksum. Removing them leaves the
  // stream open for another block.
  rowsThenJunk.resize(rowsThenJunk.size() - 6);  // the final block and checksum
  // The five bytes announce a stored block: a zero header byte, the length 0xFFFF and its
  // complement 0. A decoder that went on past the row would run out of input here, so success
  // shows that it stopped.
  rowsThenJunk += std::string("\0\xFF\xFF\0\0", 5) + "a stored block of 65535 bytes holding far fewer";
  decoded = DecodeImage(PngFile(1, 1, 8, 6).Chunk("IDAT", rowsThenJunk).End(), {}, &error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_EQ(decoded->pixels, Rgba({0x11, 0x22, 0x33, 0x44}));
}

TEST(ImageConversionTest, PngTextsAndProfilesAreSkippedUnread) {
  PngFile png(1, 1, 8, 6);
  // A colour profile unpacking to 1 GiB, and more text chunks than a decoder keeps.
  png.Chunk("iCCP", std::string("profile\0\0", 9) + CompressedWithZeros({}, 1024));
  for (int i = 0; i < 5000; ++i) png.Chunk("tEXt", std::string("Comment\0", 8) + std::to_string(i));
  png.Chunk("zTXt", std::string("Comment\0\0", 9) + CompressedWithZeros({}, 1024));
  std::string error;
  auto decoded = DecodeImage(png.Rows(std::string("\0\5\6\7\x08", 5)).End(), {}, &error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_EQ(decoded->pixels, Rgba({5, 6, 7, 8}));
}

TEST(ImageConversionTest, OnlyPngAndJpegAreDecoded) {
  // Each entry starts as its own format does, so a general-purpose image reader might accept it.
  // The exact error text shows that the refusal comes from recognising the format and not from a
  // failed decode. In the GIF the literal is split before "D", which would otherwise be read as
  // another digit of the hex escape.
  const std::string others[] = {
      std::string("P6\n8192 4096\n255\n") + std::string(12, '\x7f'),        // PNM
      std::string("P5 2 1 255 ") + "\x10\x20",                                 // PNM, gray
      std::string("BM6\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0", 30) +
          std::string(28, '\0'),                                             // BMP
      std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\x01\0\x01\0\x20\x08", 18) + "\1\2\3\4",  // TGA
      std::string("GIF89a\x01\0\x01\0\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02" "D\x01\0;", 29),
      "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n\x80\x80\x80\x80",
      std::string("8BPS\0\1", 6) + std::string(40, '\0'),
  };
  for (const std::string& bytes : others) {
    std::string error;
    EXPECT_FALSE(DecodeImage(bytes, {}, &error)) << bytes.substr(0, 4);
    EXPECT_EQ(error, "not a PNG or JPEG picture") << bytes.substr(0, 4);
  }
}

TEST(ImageConversionTest, GrayAndCmykJpegsBecomeRgbaAndCutOnesAreRefused) {
  auto gray = DecodeImage(Jpeg(16, 8, TJPF_GRAY, TJSAMP_GRAY, std::vector<unsigned char>(16 * 8, 200)));
  ASSERT_TRUE(gray);
  EXPECT_NEAR(gray->pixels[0], 200, 2);
  EXPECT_EQ(gray->pixels[0], gray->pixels[2]);
  EXPECT_EQ(gray->pixels[3], 255);

  std::vector<unsigned char> ink;
  // With inverted ink 255 means none, so a channel is ink times black over 255: 255 * 200 / 255 =
  // 200, 128 * 200 / 255 is about 100, and 0 stays 0.
  for (int i = 0; i < 16 * 8; ++i) ink.insert(ink.end(), {255, 128, 0, 200});  // stored as Adobe does: inverted
  auto cmyk = DecodeImage(Jpeg(16, 8, TJPF_CMYK, TJSAMP_444, ink));
  ASSERT_TRUE(cmyk);
  EXPECT_NEAR(cmyk->pixels[0], 200, 3);
  EXPECT_NEAR(cmyk->pixels[1], 100, 3);
  EXPECT_NEAR(cmyk->pixels[2], 0, 3);
  EXPECT_EQ(cmyk->pixels[3], 255);

  std::string jpeg = EncodeToJPG(content::MakePicture(64, 64, 0x8080ffffu));
  std::string error;
  // libjpeg by default only warns when data ends early and fills in the rest, so refusing a cut
  // file needs that warning to count as a failure.
  EXPECT_FALSE(DecodeImage(jpeg.substr(0, jpeg.size() * 3 / 4), {}, &error));
  EXPECT_NE(error.find("does not decode"), std::string::npos);
  EXPECT_TRUE(DecodeImage(jpeg + "trailing bytes"));
}

}  // namespace
}  // namespace pel
