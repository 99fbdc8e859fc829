#pragma once
// A headless OpenGL ES 3.0 context on EGL (Mesa's surfaceless platform, then the device
// platform, then the default display), drawing only into framebuffer objects.
#include <memory>
#include <string>

namespace pel {

class GlContext {
 public:
  /// True when the EGL library itself can be loaded on this machine.
  static bool EglAvailable();
  /// A current context, or null with `why` set.
  static std::unique_ptr<GlContext> Create(std::string* why);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  /// Makes the context current on the calling thread; false when EGL refuses.
  bool MakeCurrent();
  /// The GL renderer's own name (for example "llvmpipe ...").
  std::string rendererName() const;

 private:
  GlContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace pel
