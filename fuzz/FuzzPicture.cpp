// Pictures from content: decoding never crashes and stays inside the size caps.
#include <cstdlib>
#include <string>

#include "engine/assets/ImageConversion.h"
#include "fuzz/FuzzQuiet.h"

// Decodes the input as a picture and aborts if an accepted texture is over the side cap or its
// pixel buffer does not hold exactly four bytes per pixel. Refused input is a normal result.
PEL_FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::shared_ptr<pel::Texture> texture = pel::DecodeImage(bytes, "fuzz", &error);
  if (!texture) return 0;
  if (texture->width > pel::kMaxImageSide || texture->height > pel::kMaxImageSide ||
      texture->pixels.size() != static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4) {
    std::abort();
  }
  return 0;
}
