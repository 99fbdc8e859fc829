#include "engine/assets/ImageConversion.h"

#include <spng.h>
#include <stb_image_write.h>
#include <turbojpeg.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/Debug.h"

namespace pel {
namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1A\n";
constexpr size_t kPngSignatureSize = 8;

void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

bool IsPng(const std::string& bytes) { return bytes.compare(0, kPngSignatureSize, kPngSignature, kPngSignatureSize) == 0; }
bool IsJpeg(const std::string& bytes) { return bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0; }

bool CheckSize(int64_t w, int64_t h, std::string* error) {
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide || w * h > kMaxImagePixels) {
    return Fail(error, "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels exceeds the size cap");
  }
  return true;
}

std::shared_ptr<Texture> MakeTexture(const std::string& name, int w, int h) {
  auto texture = std::make_shared<Texture>();
  texture->name = name;
  texture->width = w;
  texture->height = h;
  texture->pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  return texture;
}

uint32_t ReadBigEndian(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<uint8_t>(bytes[at + k]);
  return v;
}

/// The PNG with only the chunks a picture is made of (the critical ones and transparency):
/// text, colour profiles and other ancillary chunks, some of them compressed, are dropped
/// unread. Empty when there is nothing to drop. A chunk cut short is kept as it is.
std::string PictureChunksOnly(const std::string& png) {
  std::vector<std::pair<size_t, size_t>> kept;
  bool dropped = false;
  size_t at = kPngSignatureSize;
  while (at + 8 <= png.size()) {
    size_t length = std::min<size_t>(ReadBigEndian(png, at), png.size()) + 12;
    bool ancillary = (static_cast<uint8_t>(png[at + 4]) & 0x20) != 0;
    if (ancillary && png.compare(at + 4, 4, "tRNS") != 0) {
      dropped = true;
    } else {
      kept.emplace_back(at, std::min(length, png.size() - at));
    }
    at += length;
  }
  if (!dropped) return {};
  std::string out = png.substr(0, kPngSignatureSize);
  for (auto [from, length] : kept) out.append(png, from, length);
  if (at < png.size()) out.append(png, at);
  return out;
}

std::shared_ptr<Texture> DecodePng(const std::string& bytes, const std::string& name, std::string* error) {
  std::string chunks = PictureChunksOnly(bytes);
  const std::string& png = chunks.empty() ? bytes : chunks;
  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
  // Checksums are not checked, as pictures were always read.
  spng_set_crc_action(ctx.get(), SPNG_CRC_USE, SPNG_CRC_USE);
  spng_set_png_buffer(ctx.get(), png.data(), png.size());
  spng_ihdr header{};
  if (int r = spng_get_ihdr(ctx.get(), &header)) {
    Fail(error, std::string("picture does not decode (") + spng_strerror(r) + ")");
    return nullptr;
  }
  if (!CheckSize(header.width, header.height, error)) return nullptr;
  auto texture = MakeTexture(name, static_cast<int>(header.width), static_cast<int>(header.height));
  // Inflates only what the rows need: data past the last row is never unpacked. Reading on to
  // the end chunk refuses a file cut short after its rows.
  int r = spng_decode_image(ctx.get(), texture->pixels.data(), texture->pixels.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
  if (!r) r = spng_decode_chunks(ctx.get());
  if (r) {
    Fail(error, std::string("picture does not decode (") + spng_strerror(r) + ")");
    return nullptr;
  }
  return texture;
}

/// Ink to light: each colour channel darkened by the black one (stored as Adobe writes it).
void CmykToRgba(std::vector<uint8_t>& pixels) {
  for (size_t i = 0; i < pixels.size(); i += 4) {
    unsigned k = pixels[i + 3];
    for (size_t c = 0; c < 3; ++c) {
      unsigned t = pixels[i + c] * k + 128;
      pixels[i + c] = static_cast<uint8_t>((t + (t >> 8)) >> 8);
    }
    pixels[i + 3] = 255;
  }
}

std::shared_ptr<Texture> DecodeJpeg(const std::string& bytes, const std::string& name, std::string* error) {
  std::unique_ptr<void, decltype(&tjDestroy)> handle(tjInitDecompress(), tjDestroy);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  int w = 0, h = 0, subsampling = 0, colourspace = 0;
  auto fail = [&] {
    Fail(error, std::string("picture does not decode (") + tjGetErrorStr2(handle.get()) + ")");
    return nullptr;
  };
  if (!handle || tjDecompressHeader3(handle.get(), data, bytes.size(), &w, &h, &subsampling, &colourspace)) return fail();
  if (!CheckSize(w, h, error)) return nullptr;
  auto texture = MakeTexture(name, w, h);
  bool cmyk = colourspace == TJCS_CMYK || colourspace == TJCS_YCCK;
  // Warnings count as failures: a picture cut short is refused rather than shown half grey.
  // A progressive picture of hundreds of scans, which only a hostile file has, is refused too.
  int format = cmyk ? TJPF_CMYK : TJPF_RGBA;
  if (tjDecompress2(handle.get(), data, bytes.size(), texture->pixels.data(), w, 0, h, format, TJFLAG_LIMITSCANS)) {
    return fail();
  }
  if (cmyk) CmykToRgba(texture->pixels);
  return texture;
}

}  // namespace

std::shared_ptr<Texture> DecodeImage(const std::string& bytes, const std::string& name, std::string* error) {
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    Fail(error, "file too large");
    return nullptr;
  }
  // Only these two by their signatures: the other formats a decoder might know are refused.
  if (IsPng(bytes)) return DecodePng(bytes, name, error);
  if (IsJpeg(bytes)) return DecodeJpeg(bytes, name, error);
  Fail(error, bytes.empty() ? "no bytes" : "not a PNG or JPEG picture");
  return nullptr;
}

bool LoadImage(Texture& texture, const std::string& bytes) {
  std::string error;
  auto decoded = DecodeImage(bytes, texture.name, &error);
  if (!decoded) {
    Debug::LogError("picture not loaded: " + error);
    return false;
  }
  texture.width = decoded->width;
  texture.height = decoded->height;
  texture.pixels = std::move(decoded->pixels);
  texture.MarkChanged();
  return true;
}

std::string EncodeToPNG(const Texture& texture) {
  const size_t size = static_cast<size_t>(texture.width) * texture.height * 4;
  if (texture.empty() || texture.pixels.size() < size) return {};
  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
  if (!ctx) return {};
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  // The fastest deflate and the one row filter that suits rendered screens: five times quicker
  // than a thorough encoder, the file about as large (trying SUB as well costs half again for a
  // tenth less).
  spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 1);
  spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP);
  spng_ihdr header{};
  header.width = static_cast<uint32_t>(texture.width);
  header.height = static_cast<uint32_t>(texture.height);
  header.bit_depth = 8;
  header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  spng_set_ihdr(ctx.get(), &header);
  if (spng_encode_image(ctx.get(), texture.pixels.data(), size, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0) return {};
  size_t length = 0;
  int error = 0;
  std::unique_ptr<void, decltype(&std::free)> png(spng_get_png_buffer(ctx.get(), &length, &error), std::free);
  if (error || !png) return {};
  return std::string(static_cast<const char*>(png.get()), length);
}

std::string EncodeToJPG(const Texture& texture, int quality) {
  std::string out;
  if (texture.empty() || texture.pixels.size() < static_cast<size_t>(texture.width) * texture.height * 4) return out;
  stbi_write_jpg_to_func(AppendBytes, &out, texture.width, texture.height, 4, texture.pixels.data(),
                         std::clamp(quality, 1, 100));
  return out;
}

}  // namespace pel
