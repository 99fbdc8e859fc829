#pragma once
// An offscreen picture to draw into: a framebuffer with an RGBA colour buffer and a depth
// buffer. Needs the renderer's context current.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Texture.h"

namespace pel {

class RenderTarget {
 public:
  RenderTarget() = default;
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  /// Makes the buffers `width` x `height` (at least 1 x 1) when they are not already; false
  /// (and nothing to draw into or read) when the GPU cannot hold a picture that large.
  bool Resize(int width, int height);
  /// Binds the framebuffer and its viewport for drawing.
  void Bind() const;
  /// Clears colour and depth to `rgba`.
  void Clear(Vec4 rgba) const;
  /// Reads the colour buffer into a texture (rows from the top, as textures keep them); empty
  /// when there are no buffers. The target keeps two textures and reads into one that nobody
  /// else holds any more, so reading every frame allocates nothing while the caller lets go of
  /// the picture before the next read but one.
  std::shared_ptr<Texture> Read();
  /// Reads the depth buffer as window depths (0 at the near plane, 1 at the far one, where
  /// nothing was drawn), rows from the top; empty when there are no buffers or the GPU cannot
  /// read depth back (it needs GL_NV_read_depth).
  std::vector<float> ReadDepth() const;
  int width() const { return width_; }
  int height() const { return height_; }
  /// True once something has been drawn since the last Resize.
  bool drawn() const { return drawn_; }
  void MarkDrawn() { drawn_ = true; }

 private:
  void Release();
  uint32_t framebuffer_ = 0;
  uint32_t colour_ = 0;
  uint32_t depth_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool drawn_ = false;
  std::shared_ptr<Texture> kept_[2];
  std::vector<uint8_t> spareRow_;
};

}  // namespace pel
