/*
 * Draws the canvases' graphics as textured quads in screen units, in the order CollectDrawOrder
 * lists them. Draw sets the GL state and passes each item to Add, which works out the item's
 * rotation and hands it to the method for its kind. That method names its texture and clip through
 * Begin and appends corners through Quad. Neighbours with the same batch share one draw call; a
 * change of batch flushes what has gathered, which keeps the drawing order. The items, vertices
 * and glyphs live in members that each frame refills.
 */
#include "engine/render/UiDrawer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace pel {
namespace {

// Locations 0, 2 and 3 are those of the mesh shader, because both are fed the same dynamic
// vertices. The depth is dropped: order alone decides what lies on top.
const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = uProjection * vec4(aPosition.xy, 0.0, 1.0);
  vUv = vec2(aUv.x, 1.0 - aUv.y);
  vColor = aColor;
})";

// For text, the red channel is the glyph's coverage and scales the alpha, while the colour comes
// from the vertex alone.
const char* kUiFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
uniform float uAlphaOnly;
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() {
  vec4 t = texture(uTexture, vUv);
  oColor = uAlphaOnly > 0.5 ? vec4(vColor.rgb, vColor.a * t.r) : t * vColor;
})";

/// The part of a picture a graphic shows, turned round along the axes its rectangle is mirrored
/// on (a negative scale), as layouts flip pictures.
Rect Mirrored(const Graphic& graphic, Rect uv) {
  Vec2 scale = graphic.rectTransform() ? graphic.rectTransform()->screenScale() : Vec2(1, 1);
  // Starting at the far edge with a negative width reverses the sampling: x 0.25 with width 0.5
  // becomes x 0.75 with width -0.5.
  if (scale.x < 0) uv = {uv.x + uv.width, uv.y, -uv.width, uv.height};
  if (scale.y < 0) uv = {uv.x, uv.y + uv.height, uv.width, -uv.height};
  return uv;
}

}  // namespace

// The clip counts only when clipping is on, so unclipped batches merge whatever their clip
// rectangles hold.
bool UiDrawer::Batch::operator==(const Batch& o) const {
  return texture == o.texture && alphaOnly == o.alphaOnly && clipped == o.clipped &&
         (!clipped || (clip.x == o.clip.x && clip.y == o.clip.y && clip.width == o.clip.width && clip.height == o.clip.height));
}

// While bound, the sampler overrides a texture's own filter and wrap settings, so the UI gets
// smooth, clamped edges without changing textures the scene also uses. The GL context must be
// current here and in the destructor.
UiDrawer::UiDrawer(GpuCache& cache, FontAtlas& font) : cache_(cache), font_(font), program_(kUiVertex, kUiFragment) {
  glGenSamplers(1, &sampler_);
  glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

UiDrawer::~UiDrawer() { glDeleteSamplers(1, &sampler_); }

void UiDrawer::Draw(int targetWidth, int targetHeight) {
  if (CollectDrawOrder(items_) == 0) return;
  Vec2 screen = Canvas::screenSize();
  if (screen.x <= 0 || screen.y <= 0) return;
  // Target pixels per screen unit: a 1920-wide screen drawn into a 960-wide picture gives 0.5.
  toTarget_ = Vec2(static_cast<float>(targetWidth) / screen.x, static_cast<float>(targetHeight) / screen.y);
  font_.BeginFrame();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_.Use();
  // The projection spans the screen's units from the bottom left, so quads need no scaling to the
  // target; only clips and glyphs use toTarget_.
  program_.Set("uProjection", glm::ortho(0.0f, screen.x, 0.0f, screen.y, -1.0f, 1.0f));
  program_.Set("uTexture", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, sampler_);
  // Starts from an empty batch, so no texture name or clip carries over from an earlier call.
  batch_ = Batch{};
  vertices_.clear();
  for (const DrawItem& item : items_) Add(item);
  // The last batch has no following Begin to flush it.
  Flush();
  // Gives unit 0 back to the textures' own settings for later drawing.
  glBindSampler(0, 0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

void UiDrawer::Add(const DrawItem& item) {
  if (!item.graphic || item.graphic->color.w <= 0 || item.rect.width <= 0 || item.rect.height <= 0) return;
  if (item.clipped && (item.clip.width <= 0 || item.clip.height <= 0)) return;
  // Must come before the quads are added, since Quad reads the rotation and pivot this stores.
  Turn(*item.graphic, item.rect);
  if (const auto* image = dynamic_cast<const Image*>(item.graphic)) return AddImage(*image, item);
  if (const auto* raw = dynamic_cast<const RawImage*>(item.graphic)) return AddRawImage(*raw, item);
  if (const auto* text = dynamic_cast<const Text*>(item.graphic)) return AddText(*text, item);
}

void UiDrawer::Begin(const Batch& batch) {
  if (batch == batch_) return;
  // The gathered quads must go out before batch_ changes, because Flush draws them with its
  // texture and clip.
  Flush();
  batch_ = batch;
}

void UiDrawer::Flush() {
  if (vertices_.empty()) return;
  glBindTexture(GL_TEXTURE_2D, batch_.texture);
  program_.Set("uAlphaOnly", batch_.alphaOnly ? 1.0f : 0.0f);
  if (batch_.clipped) {
    glEnable(GL_SCISSOR_TEST);
    const Rect& c = batch_.clip;
    // The scissor takes whole target pixels, so the clip grows outwards: x 3 and width 4 at a
    // factor of 0.5 run from 1.5 to 3.5, which becomes 1 to 4.
    auto x0 = static_cast<GLint>(std::floor(c.x * toTarget_.x)), y0 = static_cast<GLint>(std::floor(c.y * toTarget_.y));
    auto x1 = static_cast<GLint>(std::ceil((c.x + c.width) * toTarget_.x)), y1 = static_cast<GLint>(std::ceil((c.y + c.height) * toTarget_.y));
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  cache_.DrawDynamic(vertices_);
  vertices_.clear();
}

void UiDrawer::Turn(const Graphic& graphic, const Rect& rect) {
  // The rotation under the root canvas, turning the rectangle about its pivot.
  Quat turn = IdentityQuat();
  // Walks up from the graphic and puts each parent's rotation on the left, so the innermost turn
  // applies first. The root canvas's own rotation stays out.
  for (const Transform* t = &graphic.transform(); t; t = t->parent()) {
    const auto* canvas = t->gameObject()->GetComponent<Canvas>();
    if (canvas && canvas->isRootCanvas()) break;
    turn = t->localRotation() * turn;
  }
  // A quaternion and its negative are the same rotation, hence the absolute value of w. Turns
  // below roughly 0.16 degrees count as none, and their quads stay aligned to the axes.
  turned_ = std::abs(std::abs(turn.w) - 1) > 1e-6f;
  turn_ = turn;
  Vec2 pivot = graphic.rectTransform() ? graphic.rectTransform()->pivot : Vec2(0.5f, 0.5f);
  // The pivot is a fraction of the rectangle: 0.5 on a width of 40 starting at 100 gives 120.
  pivotPoint_ = Vec2(rect.x, rect.y) + pivot * rect.size();
}

void UiDrawer::Quad(const Rect& s, const Rect& uv, Vec4 color) {
  DynamicVertex a{{s.x, s.y, 0}, {uv.x, uv.y}, color};
  DynamicVertex b{{s.x + s.width, s.y, 0}, {uv.x + uv.width, uv.y}, color};
  DynamicVertex c{{s.x + s.width, s.y + s.height, 0}, {uv.x + uv.width, uv.y + uv.height}, color};
  DynamicVertex d{{s.x, s.y + s.height, 0}, {uv.x, uv.y + uv.height}, color};
  for (DynamicVertex v : {a, b, c, a, c, d}) {
    // Every quad of a graphic turns about the one pivot, so the slices of an image and the glyphs
    // of a text stay together.
    if (turned_) v.position = Vec3(pivotPoint_, 0) + turn_ * (v.position - Vec3(pivotPoint_, 0));
    // A turn out of the screen plane narrows the quad without any perspective.
    v.position.z = 0;
    vertices_.push_back(v);
  }
}

void UiDrawer::AddImage(const Image& image, const DrawItem& item) {
  const Sprite* sprite = image.sprite.get();
  bool textured = sprite && sprite->texture && !sprite->texture->empty();
  // Without a picture the white texture lets the image's colour through unchanged, as a solid
  // fill.
  Begin({textured ? cache_.TextureFor(sprite->texture) : cache_.white(), false, item.clipped, item.clip});
  if (!textured) return Quad(item.rect, {0, 0, 1, 1}, image.color);
  const float tw = static_cast<float>(sprite->texture->width), th = static_cast<float>(sprite->texture->height);
  const Rect& r = sprite->rect;
  const Vec4& border = sprite->border;
  // A plain image, or a sliced one without borders, stretches the whole sprite rectangle over the
  // item in one quad.
  if (image.type != Image::Type::Sliced || border == Vec4(0, 0, 0, 0)) {
    return Quad(item.rect, Mirrored(image, {r.x / tw, r.y / th, r.width / tw, r.height / th}), image.color);
  }
  // Sprite pixels are layout units; borders wider than the rectangle shrink to fit it.
  Vec2 scale = glm::abs(image.rectTransform() ? image.rectTransform()->screenScale() : Vec2(1, 1));
  float left = border.x * scale.x, right = border.z * scale.x, bottom = border.y * scale.y, top = border.w * scale.y;
  // Borders of 30 and 30 on a width of 40 shrink by 40 / 60 to 20 each, leaving the middle column
  // no width. The small minimum avoids a division by zero when there are no borders.
  float fitX = std::min(1.0f, item.rect.width / std::max(left + right, 1e-3f));
  float fitY = std::min(1.0f, item.rect.height / std::max(bottom + top, 1e-3f));
  const Rect& s = item.rect;
  const float xs[4] = {s.x, s.x + left * fitX, s.x + s.width - right * fitX, s.x + s.width};
  const float ys[4] = {s.y, s.y + bottom * fitY, s.y + s.height - top * fitY, s.y + s.height};
  // The texture is cut at the unshrunk borders, so a corner squeezed on screen still shows its
  // whole picture.
  const float us[4] = {r.x / tw, (r.x + border.x) / tw, (r.x + r.width - border.z) / tw, (r.x + r.width) / tw};
  const float vs[4] = {r.y / th, (r.y + border.y) / th, (r.y + r.height - border.w) / th, (r.y + r.height) / th};
  // Nine quads from shared edges: corners keep their border size, edges stretch along one axis and
  // the centre along both.
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      Quad({xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]},
           {us[col], vs[row], us[col + 1] - us[col], vs[row + 1] - vs[row]}, image.color);
    }
  }
}

void UiDrawer::AddRawImage(const RawImage& raw, const DrawItem& item) {
  bool textured = raw.texture && !raw.texture->empty();
  Begin({textured ? cache_.TextureFor(raw.texture) : cache_.white(), false, item.clipped, item.clip});
  // The uv rectangle applies only to a real texture; the white fill uses the full range.
  Quad(item.rect, textured ? Mirrored(raw, raw.uvRect) : Rect{0, 0, 1, 1}, raw.color);
}

void UiDrawer::AddText(const Text& text, const DrawItem& item) {
  if (text.text.empty() || !font_.ok()) return;
  Vec2 scale = text.rectTransform() ? text.rectTransform()->screenScale() : Vec2(1, 1);
  // Glyphs are rasterised at the size they reach the target, then placed in screen pixels.
  float toPixels = scale.y * toTarget_.y;
  // Layout works in target pixels, so the rectangle is converted as the font size is: size 20 at
  // scale 1.5 and a factor of 0.5 is set at 15 pixels.
  Rect target{item.rect.x * toTarget_.x, item.rect.y * toTarget_.y, item.rect.width * toTarget_.x, item.rect.height * toTarget_.y};
  glyphs_.clear();
  font_.Layout(text.text, static_cast<float>(text.fontSize) * toPixels, target, text.alignment,
               text.horizontalOverflow == HorizontalWrapMode::Wrap, glyphs_);
  Begin({font_.texture(), true, item.clipped, item.clip});
  for (const GlyphQuad& g : glyphs_) {
    // Back to screen units for the projection: a glyph at pixel 48 with a factor of 0.5 goes to
    // 96.
    Rect screen{g.screen.x / toTarget_.x, g.screen.y / toTarget_.y, g.screen.width / toTarget_.x, g.screen.height / toTarget_.y};
    Quad(screen, g.atlas, text.color);
  }
}

}  // namespace pel
