#pragma once
// Screen capture: the frame the attached renderer drew last, as a texture or a PNG file. Read at
// the end of a frame (after its render step), it is exactly that frame.
#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace pel {

class ScreenCapture {
 public:
  /// The screen as an RGBA texture of the screen's size; null when no renderer is attached to
  /// the world or nothing was drawn yet.
  static std::shared_ptr<Texture> CaptureScreenshotAsTexture();
  /// Writes the screen to `path` as PNG; false (one log line) when there is nothing to capture
  /// or the file cannot be written.
  static bool CaptureScreenshot(const std::string& path);
};

/// Writes `texture` to `path` as PNG (through a temporary file, so a reader never sees half a
/// picture); false with `error` set when it is empty or the file cannot be written.
bool SavePNG(const Texture& texture, const std::string& path, std::string* error = nullptr);

}  // namespace pel
