// Decoding a JPEG (1000 x 500) and a PNG (600 x 900) through DecodeImage, against the decoding
// libraries alone writing straight into a fresh texture's pixels.
#include <benchmark/benchmark.h>
#include <spng.h>
#include <stb_image_write.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "bench/CompareTimes.h"
#include "engine/assets/ImageConversion.h"

namespace {

/// A photo-like picture: smooth colour fields, fine stripes and a little noise.
pel::Texture MakePhoto(int width, int height) {
  pel::Texture t;
  t.width = width;
  t.height = height;
  t.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // The fixed seed gives the same noise on every run, so the encoded input stays the same and
  // timings can be compared.
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> noise(-6, 6);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = t.pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
      float fx = static_cast<float>(x) / static_cast<float>(width);
      float fy = static_cast<float>(y) / static_cast<float>(height);
      // The sine is moved from -1..1 to 0..1, which keeps each colour within 0 to 255 before noise
      // is added.
      float waves = 0.5f + 0.5f * std::sin(fx * 40 + std::cos(fy * 13) * 3);
      int r = static_cast<int>(255 * fx * waves), g = static_cast<int>(255 * fy), b = static_cast<int>(255 * waves);
      // Noise can push a channel out of range: 255 + 6 is 261, which the cast to uint8_t alone
      // would wrap to 5, a dark speck in a bright area.
      p[0] = static_cast<uint8_t>(std::clamp(r + noise(rng), 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(g + noise(rng), 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp(b + noise(rng), 0, 255));
      p[3] = 255;
    }
  }
  return t;
}

std::shared_ptr<pel::Texture> TurboDecode(tjhandle handle, const std::string& jpeg) {
  const auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
  int w = 0, h = 0, subsampling = 0, colourspace = 0;
  tjDecompressHeader3(handle, data, jpeg.size(), &w, &h, &subsampling, &colourspace);
  auto texture = std::make_shared<pel::Texture>();
  texture->width = w;
  texture->height = h;
  texture->pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  // A pitch of 0 means tightly packed rows of w * 4 bytes, which is what the buffer was sized for:
  // 1000 x 500 pixels take 2,000,000 bytes.
  tjDecompress2(handle, data, jpeg.size(), texture->pixels.data(), w, 0, h, TJPF_RGBA, 0);
  return texture;
}

std::shared_ptr<pel::Texture> SpngDecode(const std::string& png) {
  spng_ctx* ctx = spng_ctx_new(0);
  // Chunks are used without computing their checksums. The chunks from WithMetadata depend on
  // this, since they carry four zero bytes where the checksum belongs.
  spng_set_crc_action(ctx, SPNG_CRC_USE, SPNG_CRC_USE);
  spng_set_png_buffer(ctx, png.data(), png.size());
  spng_ihdr ihdr{};
  spng_get_ihdr(ctx, &ihdr);
  size_t size = 0;
  spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
  auto texture = std::make_shared<pel::Texture>();
  texture->width = static_cast<int>(ihdr.width);
  texture->height = static_cast<int>(ihdr.height);
  texture->pixels.resize(size);
  // SPNG_DECODE_TRNS applies a transparency chunk, if the picture has one, to the alpha channel.
  spng_decode_image(ctx, texture->pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
  spng_ctx_free(ctx);
  return texture;
}

void BM_DecodeJpeg(benchmark::State& state) {
  const std::string jpeg = pel::EncodeToJPG(MakePhoto(1000, 500), 90);
  // The picture is encoded and the handle created before the comparison starts, so neither cost
  // falls inside the timed calls; the handle is reused by every TurboDecode.
  tjhandle handle = tjInitDecompress();
  pel::bench::CompareTimes(
      state, [&] { benchmark::DoNotOptimize(pel::DecodeImage(jpeg)); },
      [&] { benchmark::DoNotOptimize(TurboDecode(handle, jpeg)); });
  tjDestroy(handle);
}
BENCHMARK(BM_DecodeJpeg)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The PNG with the chunks a camera or an editor adds (which DecodeImage leaves out unread).
std::string WithMetadata(const std::string& png) {
  // A PNG chunk is a four-byte big-endian length, a four-byte type, the data and a four-byte
  // checksum. The length counts the data alone, so 22 bytes of text give 0, 0, 0, 22.
  auto chunk = [](const std::string& type, const std::string& data) {
    auto n = static_cast<uint32_t>(data.size());
    std::string length{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
    return length + type + data + std::string(4, '\0');  // neither decoder checks the checksum
  };
  // The signature takes 8 bytes and the header chunk 25: 4 for length, 4 for type, 13 of data and
  // 4 of checksum. The header must come first, and sRGB and pHYs must precede the image data, so
  // this is where they fit.
  const size_t afterHeader = 8 + 25;
  // The text holds a zero byte between keyword and value, so its size is given outright: 8 + 1 +
  // 13 = 22. Without it the string would end after "Software".
  return png.substr(0, afterHeader) + chunk("sRGB", std::string(1, '\0')) + chunk("pHYs", std::string(9, '\1')) +
         chunk("tEXt", std::string("Software\0pelorin bench", 22)) + png.substr(afterHeader);
}

void BM_DecodePng(benchmark::State& state) {
  const std::string plain = pel::EncodeToPNG(MakePhoto(600, 900));
  const std::string png = state.range(0) ? WithMetadata(plain) : plain;
  pel::bench::CompareTimes(
      state, [&] { benchmark::DoNotOptimize(pel::DecodeImage(png)); },
      [&] { benchmark::DoNotOptimize(SpngDecode(png)); });
}
BENCHMARK(BM_DecodePng)->ArgName("metadata")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A picture of a run (the AR view, 540 x 1170, from docs/pictures) encoded as the run's pictures
// are, against stb's writer, which wrote them before: "ratio" is ours over stb's, "goal_ms" the
// most ours may take, "size_ratio" our file over stb's.
void BM_EncodePng(benchmark::State& state) {
  std::ifstream in(PELORIN_RUN_PICTURE, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::shared_ptr<pel::Texture> screen = pel::DecodeImage(file);
  if (!screen) return state.SkipWithError("no picture of a run");
  // Both results live outside the timed calls so that the last file from each encoder is still
  // there for the size ratio.
  std::string ours, theirs;
  auto append = [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), static_cast<size_t>(size)); };
  pel::bench::CompareTimes(
      state, [&] { ours = pel::EncodeToPNG(*screen); },
      [&] {
        // The callback only appends, so without this each repeat would add another file to the
        // last and size_ratio would shrink with the number of runs.
        theirs.clear();
        stbi_write_png_to_func(append, &theirs, screen->width, screen->height, 4, screen->pixels.data(), screen->width * 4);
      });
  state.counters["goal_ms"] = 15;
  state.counters["size_ratio"] = static_cast<double>(ours.size()) / static_cast<double>(theirs.size());
}
BENCHMARK(BM_EncodePng)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
