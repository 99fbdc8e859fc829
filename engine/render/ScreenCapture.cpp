/*
 * Hands out the attached renderer's screen as a texture, or encodes it to PNG in memory and
 * commits it to a file.
 */
#include "engine/render/ScreenCapture.h"

#include "engine/assets/ImageConversion.h"
#include "engine/core/Debug.h"
#include "engine/core/PendingFile.h"
#include "engine/render/Renderer.h"

namespace pel {

std::shared_ptr<Texture> ScreenCapture::CaptureScreenshotAsTexture() {
  Renderer* renderer = Renderer::attached();
  return renderer ? renderer->ReadScreen() : nullptr;
}

bool ScreenCapture::CaptureScreenshot(const std::string& path) {
  auto screen = CaptureScreenshotAsTexture();
  // This text is logged only when there is no screen; SavePNG replaces it when it fails itself.
  std::string error = "no screen drawn";
  if (screen && SavePNG(*screen, path, &error)) return true;
  Debug::LogError("screen capture to " + path + " failed: " + error);
  return false;
}

bool SavePNG(const Texture& texture, const std::string& path, std::string* error) {
  std::string png = EncodeToPNG(texture);
  // Encoding comes first, so an empty picture ends here before any file is begun.
  if (png.empty()) {
    if (error) *error = "empty picture";
    return false;
  }
  // A picture can be taken again: it need not wait until it is on the device.
  PendingFile file(path, png, false);
  if (file.Commit()) return true;
  if (error) *error = file.error();
  return false;
}

}  // namespace pel
