/*
 * Turns JPEG bytes into an 8-bit gray picture and back with TurboJPEG. Decoding reads the header
 * first and compares its size with the one the caller expects, before it reserves memory for
 * pixels. Each call makes its own codec handle, which the unique_ptr destroys on every return.
 */
#include "servers/positioning/visual/GrayJpeg.h"

#include <turbojpeg.h>

#include <memory>

namespace pel::vps_server {
namespace {

using Handle = std::unique_ptr<void, int (*)(tjhandle)>;

}  // namespace

GrayImage DecodeGrayJpeg(const std::string& jpeg, int width, int height, std::string& error) {
  Handle decoder(tjInitDecompress(), tjDestroy);
  int w = 0, h = 0, subsampling = 0, colours = 0;
  GrayImage out;
  if (!decoder || jpeg.empty() ||
      tjDecompressHeader3(decoder.get(), reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()), &w, &h,
                          &subsampling, &colours) != 0) {
    error = "the picture is not a JPEG";
    return out;
  }
  if (w != width || h != height) {
    error = "the picture is " + std::to_string(w) + " x " + std::to_string(h) + ", not the " + std::to_string(width) + " x " +
            std::to_string(height) + " the request gives";
    return out;
  }
  // The expected size comes from the caller, so a match alone sets no bound; 8192 a side limits
  // the buffer to 67,108,864 bytes.
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
    error = "the picture's size is out of range";
    return out;
  }
  out.width = w, out.height = h;
  out.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  // Pitch 0 means rows without padding, which fits the buffer of w * h bytes.
  if (tjDecompress2(decoder.get(), reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()), out.pixels.data(), w, 0,
                    h, TJPF_GRAY, TJFLAG_ACCURATEDCT) != 0) {
    error = "the JPEG does not decode";
    // Not `out`, which already has its size and perhaps some decoded rows.
    return GrayImage{};
  }
  return out;
}

std::string EncodeGrayJpeg(const GrayImage& image, int quality) {
  if (image.empty()) return {};
  Handle encoder(tjInitCompress(), tjDestroy);
  // Starts null so that TurboJPEG allocates the buffer, which then has to go back through tjFree
  // on failure as well.
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  if (!encoder || tjCompress2(encoder.get(), image.pixels.data(), image.width, 0, image.height, TJPF_GRAY, &bytes, &size, TJSAMP_GRAY,
                              quality, 0) != 0) {
    tjFree(bytes);
    return {};
  }
  std::string out(reinterpret_cast<const char*>(bytes), size);
  tjFree(bytes);
  return out;
}

}  // namespace pel::vps_server
