/*
 * Owns an offscreen framebuffer and copies its colour and depth back to memory, turning GL's
 * bottom-up rows into top-down ones. Resize has to succeed before drawing or reading; a zero
 * framebuffer_ marks a target without buffers, for which both reads return empty results. The GL
 * context must be current for these calls and for the destructor, which deletes the buffers.
 */
#include "engine/render/RenderTarget.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace pel {

RenderTarget::~RenderTarget() { Release(); }

void RenderTarget::Release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (colour_) glDeleteRenderbuffers(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  framebuffer_ = colour_ = depth_ = 0;
}

bool RenderTarget::Resize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // An unchanged size keeps the buffers, their contents and the drawn flag.
  if (framebuffer_ && width == width_ && height == height_) return true;
  Release();
  drawn_ = false;
  GLint largest = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
  // Zeroing the size keeps it in step with the released buffers, so a later call starts afresh.
  if (width > largest || height > largest) {
    width_ = height_ = 0;
    return false;
  }
  width_ = width;
  height_ = height;
  glGenFramebuffers(1, &framebuffer_);
  glGenRenderbuffers(1, &colour_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
  Release();
  width_ = height_ = 0;
  return false;
}

void RenderTarget::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, width_, height_);
}

void RenderTarget::Clear(Vec4 rgba) const {
  // glClear obeys the scissor box and the write masks, so state left by earlier drawing could
  // leave part of the picture uncleared.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(rgba.x, rgba.y, rgba.z, rgba.w);
  glClearDepthf(1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

std::shared_ptr<Texture> RenderTarget::Read() {
  if (!framebuffer_) return std::make_shared<Texture>();
  std::shared_ptr<Texture>* free = nullptr;
  for (auto& kept : kept_) {
    // A count of 1 means that only this slot holds the texture, so it may be overwritten.
    if (!kept || kept.use_count() == 1) free = &kept;
  }
  if (!free) free = &kept_[0];
  // When callers still hold both textures, slot 0 gets a new one; the caller's old picture stays
  // intact through its own pointer.
  if (!*free || free->use_count() > 1) *free = std::make_shared<Texture>();
  Texture& out = **free;
  out.width = width_;
  out.height = height_;
  out.MarkChanged();
  const size_t row = static_cast<size_t>(width_) * 4;
  out.pixels.resize(row * static_cast<size_t>(height_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  // Rows are packed at exactly width x 4 bytes; an alignment of 8 would pad rows of odd width.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
  // GL reads the bottom row first; textures keep the top row first. Rows trade places by whole-row
  // copies, which stay fast in unoptimised builds (a byte-wise swap was most of a debug frame).
  uint8_t* pixels = out.pixels.data();
  spareRow_.resize(row);
  // With 5 rows, 0 trades with 4 and 1 with 3, while row 2 stays in place.
  for (int y = 0; y < height_ / 2; ++y) {
    uint8_t* top = pixels + static_cast<size_t>(y) * row;
    uint8_t* bottom = pixels + static_cast<size_t>(height_ - 1 - y) * row;
    std::memcpy(spareRow_.data(), top, row);
    std::memcpy(top, bottom, row);
    std::memcpy(bottom, spareRow_.data(), row);
  }
  return *free;
}

std::vector<float> RenderTarget::ReadDepth() const {
  // Asked once, on the first call, and remembered for the process.
  static const bool readable = epoxy_has_gl_extension("GL_NV_read_depth");
  if (!framebuffer_ || !readable) return {};
  const size_t row = static_cast<size_t>(width_);
  std::vector<uint32_t> bottomUp(row * static_cast<size_t>(height_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // Unsigned integers span the depth range; floats are not readable without float depth buffers.
  glReadPixels(0, 0, width_, height_, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, bottomUp.data());
  std::vector<float> out(bottomUp.size());
  // The largest 32-bit value maps to 1. The product is worked out in double, since a float cannot
  // hold all 32 bits.
  constexpr double kScale = 1.0 / 4294967295.0;
  for (int y = 0; y < height_; ++y) {
    const uint32_t* from = bottomUp.data() + static_cast<size_t>(height_ - 1 - y) * row;
    float* to = out.data() + static_cast<size_t>(y) * row;
    for (size_t x = 0; x < row; ++x) to[x] = static_cast<float>(from[x] * kScale);
  }
  return out;
}

}  // namespace pel
