/*
 * Finds a display that really initialises, then builds a context on it that needs no window.
 * Create stops at the first step EGL refuses and passes the reason out through `why`. On success
 * the context is already current on the calling thread, which rendererName and other GL calls
 * depend on.
 */
#include "engine/render/GlContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

namespace pel {
namespace {

// A candidate counts only once eglInitialize succeeds, so a platform that is advertised but does
// not start falls through to the next one.
EGLDisplay OpenDisplay() {
  // Asked without a display, EGL lists its client extensions, or returns null if it cannot; the
  // empty list then leaves just the default display to try.
  const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  std::string list = extensions ? extensions : "";
  auto tryPlatform = [&](const char* extension, EGLenum platform, void* native) -> EGLDisplay {
    if (list.find(extension) == std::string::npos) return EGL_NO_DISPLAY;
    EGLDisplay display = eglGetPlatformDisplayEXT(platform, native, nullptr);
    EGLint major = 0, minor = 0;
    if (display != EGL_NO_DISPLAY && eglInitialize(display, &major, &minor)) return display;
    return EGL_NO_DISPLAY;
  };
  EGLDisplay display = tryPlatform("EGL_MESA_platform_surfaceless", EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY);
  if (display == EGL_NO_DISPLAY && list.find("EGL_EXT_device_enumeration") != std::string::npos) {
    EGLDeviceEXT devices[4];
    EGLint count = 0;
    if (eglQueryDevicesEXT(4, devices, &count) && count > 0) {
      display = tryPlatform("EGL_EXT_platform_device", EGL_PLATFORM_DEVICE_EXT, devices[0]);
    }
  }
  if (display == EGL_NO_DISPLAY) {
    display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (display != EGL_NO_DISPLAY && !eglInitialize(display, &major, &minor)) display = EGL_NO_DISPLAY;
  }
  return display;
}

}  // namespace

bool GlContext::EglAvailable() { return epoxy_has_egl(); }

std::unique_ptr<GlContext> GlContext::Create(std::string* why) {
  auto fail = [&](const std::string& reason) -> std::unique_ptr<GlContext> {
    if (why) *why = reason;
    return nullptr;
  };
  if (!EglAvailable()) return fail("no EGL library");
  EGLDisplay display = OpenDisplay();
  if (display == EGL_NO_DISPLAY) return fail("no EGL display (surfaceless, device or default)");
  // The surface type is spelled out because EGL otherwise asks for window support, which a
  // headless platform may not offer.
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                     EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1) {
    return fail("no EGL configuration for OpenGL ES 3");
  }
  // eglCreateContext makes a context for the API bound on this thread, so this comes first.
  eglBindAPI(EGL_OPENGL_ES_API);
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) {
    return fail("EGL refused an OpenGL ES 3.0 context");
  }
  // The object owns the context before MakeCurrent is tried, so a failure there destroys it
  // through the destructor.
  std::unique_ptr<GlContext> out(new GlContext());
  out->display_ = display;
  out->context_ = context;
  if (!out->MakeCurrent()) return fail("EGL cannot make the context current without a surface");
  return out;
}

// Leaves the calling thread with no current context, whichever one it had; another GlContext used
// there next needs MakeCurrent.
GlContext::~GlContext() {
  if (!display_) return;
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  // The display stays initialised: other renderers of this process may share it.
  if (context_) eglDestroyContext(display_, context_);
}

bool GlContext::MakeCurrent() {
  if (eglGetCurrentContext() == context_) return true;
  return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

std::string GlContext::rendererName() const {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "";
}

}  // namespace pel
