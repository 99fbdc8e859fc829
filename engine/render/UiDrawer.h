#pragma once
// Draws the scene's canvases over a view, bottom first as CollectDrawOrder gives them: images
// (sprites, sliced sprites), raw images and texts, each clipped by its masks and turned by its
// rotation under the root canvas (about its pivot). Needs the renderer's context current and the
// target framebuffer bound.
#include <cstdint>
#include <vector>

#include "engine/render/DynamicVertex.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GpuCache.h"
#include "engine/ui/DrawOrder.h"

namespace pel {

class Graphic;
class Image;
class RawImage;
class Text;

class UiDrawer {
 public:
  UiDrawer(GpuCache& cache, FontAtlas& font);
  ~UiDrawer();
  UiDrawer(const UiDrawer&) = delete;
  UiDrawer& operator=(const UiDrawer&) = delete;
  bool ok() const { return program_.ok(); }
  const std::string& error() const { return program_.error(); }

  /// Draws every live canvas; screen pixels of the engine's input map onto the whole target of
  /// `targetWidth` x `targetHeight` pixels.
  void Draw(int targetWidth, int targetHeight);

 private:
  /// What a run of vertices shares; a change flushes the run.
  struct Batch {
    uint32_t texture = 0;
    bool alphaOnly = false;
    bool clipped = false;
    Rect clip;
    bool operator==(const Batch&) const;
  };
  void Add(const DrawItem& item);
  void AddImage(const Image& image, const DrawItem& item);
  void AddRawImage(const RawImage& raw, const DrawItem& item);
  void AddText(const Text& text, const DrawItem& item);
  /// Sets the turn of the graphic's quads to come (its rotation under the root canvas).
  void Turn(const Graphic& graphic, const Rect& rect);
  void Quad(const Rect& screen, const Rect& uv, Vec4 color);
  void Begin(const Batch& batch);
  void Flush();

  GpuCache& cache_;
  FontAtlas& font_;
  GlProgram program_;
  uint32_t sampler_ = 0;
  std::vector<DrawItem> items_;
  std::vector<DynamicVertex> vertices_;
  std::vector<GlyphQuad> glyphs_;
  Batch batch_;
  Vec2 toTarget_{1, 1};
  bool turned_ = false;
  Quat turn_{1, 0, 0, 0};
  Vec2 pivotPoint_{0, 0};
};

}  // namespace pel
