#include "engine/render/ScreenCapture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/assets/ImageConversion.h"
#include "engine/core/Debug.h"
#include "engine/render/Renderer.h"

namespace pel {

std::shared_ptr<Texture> ScreenCapture::CaptureScreenshotAsTexture() {
  Renderer* renderer = Renderer::attached();
  return renderer ? renderer->ReadScreen() : nullptr;
}

bool ScreenCapture::CaptureScreenshot(const std::string& path) {
  auto screen = CaptureScreenshotAsTexture();
  std::string error = "no screen drawn";
  if (screen && SavePNG(*screen, path, &error)) return true;
  Debug::LogError("screen capture to " + path + " failed: " + error);
  return false;
}

bool SavePNG(const Texture& texture, const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::string png = EncodeToPNG(texture);
  if (png.empty()) return fail("empty picture");
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out.write(png.data(), static_cast<std::streamsize>(png.size())) || !out.flush()) {
      out.close();
      const int why = errno;
      std::remove(temporary.c_str());
      return fail("cannot write " + temporary + ": " + std::strerror(why));
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::remove(temporary.c_str());
    return fail("cannot rename to " + path + ": " + ec.message());
  }
  return true;
}

}  // namespace pel
