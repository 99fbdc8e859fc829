/*
 * Turns one-channel pictures into PNG bytes and back through libspng, holding samples as 16-bit
 * values in memory whatever their depth in the file. Both directions pass through a flat buffer of
 * rows, two bytes a sample at depth 16 and one at depth 8. Encoding reports failure as an empty
 * string, decoding as nullopt with a reason. Each call makes its own spng context, so calls share
 * no state.
 */
#include "engine/assets/GrayPng.h"

#include <spng.h>

#include <cstdlib>
#include <memory>

#include "engine/assets/ImageConversion.h"

namespace pel {
namespace {

using Context = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

std::string EncodeGrayPNG(const GrayPicture& picture) {
  const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  const bool deep = picture.bitDepth == 16;
  // A negative side has already wrapped to a huge `count`, so the signs must be tested before
  // `count` sizes a buffer.
  if (picture.width <= 0 || picture.height <= 0 || picture.samples.size() != count || (!deep && picture.bitDepth != 8)) return {};
  // PNG stores 16-bit samples most significant byte first.
  std::vector<uint8_t> rows(count * (deep ? 2 : 1));
  for (size_t i = 0; i < count; ++i) {
    const uint16_t v = picture.samples[i];
    if (deep) {
      rows[2 * i] = static_cast<uint8_t>(v >> 8);
      rows[2 * i + 1] = static_cast<uint8_t>(v & 0xff);
    } else {
      // Only the low byte is kept: a sample of 300 in an 8-bit picture would be stored as 44.
      rows[i] = static_cast<uint8_t>(v);
    }
  }
  Context ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr header{};
  header.width = static_cast<uint32_t>(picture.width);
  header.height = static_cast<uint32_t>(picture.height);
  header.bit_depth = static_cast<uint8_t>(picture.bitDepth);
  header.color_type = SPNG_COLOR_TYPE_GRAYSCALE;
  spng_set_ihdr(ctx.get(), &header);
  // The raw format takes the bytes in file order, matching the split above; SPNG_FMT_PNG would
  // expect 16-bit samples in host order.
  if (spng_encode_image(ctx.get(), rows.data(), rows.size(), SPNG_FMT_RAW, SPNG_ENCODE_FINALIZE)) return {};
  size_t size = 0;
  int error = 0;
  // The finished buffer now belongs to the caller and came from malloc, hence std::free.
  std::unique_ptr<void, decltype(&std::free)> png(spng_get_png_buffer(ctx.get(), &size, &error), std::free);
  if (!png || error) return {};
  return std::string(static_cast<const char*>(png.get()), size);
}

std::optional<GrayPicture> DecodeGrayPNG(const std::string& bytes, std::string* error) {
  Context ctx(spng_ctx_new(0), spng_ctx_free);
  spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
  spng_ihdr header{};
  if (int r = spng_get_ihdr(ctx.get(), &header)) {
    Fail(error, std::string("picture does not decode (") + spng_strerror(r) + ")");
    return std::nullopt;
  }
  if (header.color_type != SPNG_COLOR_TYPE_GRAYSCALE || (header.bit_depth != 8 && header.bit_depth != 16)) {
    Fail(error, "not an 8- or 16-bit gray PNG");
    return std::nullopt;
  }
  // Tested before anything is allocated from the header's claim. At the cap, a 16-bit picture
  // needs 8192 * 8192 * 2 bytes, which is 128 MiB.
  if (header.width > static_cast<uint32_t>(kMaxImageSide) || header.height > static_cast<uint32_t>(kMaxImageSide)) {
    Fail(error, "picture exceeds the size cap");
    return std::nullopt;
  }
  GrayPicture out{static_cast<int>(header.width), static_cast<int>(header.height), header.bit_depth, {}};
  const size_t count = static_cast<size_t>(out.width) * static_cast<size_t>(out.height);
  const bool deep = out.bitDepth == 16;
  std::vector<uint8_t> rows(count * (deep ? 2 : 1));
  if (int r = spng_decode_image(ctx.get(), rows.data(), rows.size(), SPNG_FMT_RAW, 0)) {
    Fail(error, std::string("picture does not decode (") + spng_strerror(r) + ")");
    return std::nullopt;
  }
  out.samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    // Bytes 0x12, 0x34 become 0x1234 (4660) on a host of either byte order.
    out.samples[i] = deep ? static_cast<uint16_t>(rows[2 * i] << 8 | rows[2 * i + 1]) : rows[i];
  }
  return out;
}

}  // namespace pel
