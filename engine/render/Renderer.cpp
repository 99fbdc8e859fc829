/*
 * Draws the world through a camera, a pose or a top-down view, and hands the result back as a
 * texture. The screen has its own target, drawn by a hook in the world's frame or on demand when
 * read; the other views share a second target through Draw. Both paths make the context current,
 * resize, clear, then layer background, world and UI. One renderer at a time is attached, tracked
 * by two globals that are checked against the current world before use.
 */
#include "engine/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBackground.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/GlContext.h"
#include "engine/render/GpuCache.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/SceneDrawer.h"
#include "engine/render/UiDrawer.h"

namespace pel {
namespace {

// The world pointer is compared with the current world's address and not dereferenced, because
// that world may be gone already.
Renderer* g_attached = nullptr;
World* g_attachedWorld = nullptr;

void LogUnavailableOnce(const std::string& why) {
  static bool logged = false;
  if (logged) return;
  logged = true;
  Debug::LogWarning("renderer: no GPU context (" + why + "); running without pictures");
}

/// Logs once that a picture of that size cannot be drawn; gives nothing to show.
std::shared_ptr<Texture> TooLarge(int width, int height) {
  static bool logged = false;
  if (!logged) Debug::LogError("renderer: no picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels on this GPU");
  logged = true;
  return nullptr;
}

ViewSetup FromPose(const CameraPose& pose, const Mat4& projection) {
  // The pose places the camera in the world; its inverse takes world points into camera space.
  Mat4 toWorld = TRS(pose.position, pose.rotation, vec3::one);
  return {glm::inverse(toWorld), projection, pose.position, pose.rotation};
}

}  // namespace

// Members in the order they are made, so the context goes last, after everything made with it.
struct Renderer::State {
  std::unique_ptr<GlContext> context;
  std::unique_ptr<GpuCache> cache;
  std::unique_ptr<SceneDrawer> scene;
  std::unique_ptr<FontAtlas> font;
  std::unique_ptr<UiDrawer> ui;
  // Kept apart from offscreen, so drawing another view does not overwrite the screen picture that
  // ReadScreen returns.
  RenderTarget screen;
  RenderTarget offscreen;
};

struct Renderer::View {
  ViewSetup setup;
  std::shared_ptr<Texture> background;
};

// Builds the parts in order of need: the context, the cache, then the drawers that use it. A
// missing context or failed shaders give null, with the reason in `why` on each failure although
// the log tells it once. A missing font costs only the texts.
std::unique_ptr<Renderer> Renderer::Create(const RendererSettings& settings, std::string* why) {
  std::string reason;
  auto fail = [&](const std::string& text) -> std::unique_ptr<Renderer> {
    LogUnavailableOnce(text);
    if (why) *why = text;
    return nullptr;
  };
  auto state = std::make_unique<State>();
  state->context = GlContext::Create(&reason);
  if (!state->context) return fail(reason);
  state->cache = std::make_unique<GpuCache>();
  state->scene = std::make_unique<SceneDrawer>(*state->cache);
  if (!state->scene->ok()) return fail("3D shaders: " + state->scene->error());
  state->font = std::make_unique<FontAtlas>(settings.fontPath);
  if (!state->font->ok()) Debug::LogWarning("renderer: no font for UI texts; texts are not drawn");
  state->ui = std::make_unique<UiDrawer>(*state->cache, *state->font);
  if (!state->ui->ok()) return fail("UI shaders: " + state->ui->error());
  return std::unique_ptr<Renderer>(new Renderer(std::move(state), settings));
}

Renderer::Renderer(std::unique_ptr<State> state, RendererSettings settings) : state_(std::move(state)), settings_(std::move(settings)) {}

// The world's hook captures `this`, so it is removed before the object goes, provided that world
// is still the current one. The body runs before state_ is destroyed, which is why the context is
// made current here.
Renderer::~Renderer() {
  if (g_attached == this) {
    if (World::Exists() && &World::Get() == g_attachedWorld) World::Get().SetRenderer({});
    g_attached = nullptr;
    g_attachedWorld = nullptr;
  }
  // GL objects are released in this renderer's context, whichever was current.
  state_->context->MakeCurrent();
}

void Renderer::Attach(World& world, ScreenUpdates updates) {
  // Takes over from another renderer by clearing its hook; without this the old one would keep
  // drawing when `world` is a different object.
  if (g_attached && g_attached != this && World::Exists() && &World::Get() == g_attachedWorld) World::Get().SetRenderer({});
  g_attached = this;
  g_attachedWorld = &world;
  updates_ = updates;
  if (updates == ScreenUpdates::EveryFrame) {
    world.SetRenderer([this] { DrawScreen(); });
  } else {
    // With updates on read the world calls nothing each frame; ReadScreen draws when asked.
    world.SetRenderer({});
  }
}

// Null once the attached world has been destroyed or replaced, even if the globals still hold the
// old pair.
Renderer* Renderer::attached() {
  return g_attached && World::Exists() && &World::Get() == g_attachedWorld ? g_attached : nullptr;
}

// The caller must have made the context current. The UI goes last so that it lies over the world.
// The picture is read back at once, as the next view reuses the same target.
std::shared_ptr<Texture> Renderer::Draw(const View& view, int width, int height, const ViewOptions& options) {
  RenderTarget& target = state_->offscreen;
  if (!target.Resize(width, height)) return TooLarge(width, height);
  target.Bind();
  target.Clear(options.clearColor.value_or(settings_.clearColor));
  if (options.background) state_->scene->DrawBackground(view.background);
  state_->scene->DrawWorld(view.setup, options.only);
  if (options.ui) state_->ui->Draw(target.width(), target.height());
  state_->cache->EndFrame();
  return target.Read();
}

glm::ivec2 Renderer::screenSize() const {
  if (!World::Exists()) return {0, 0};
  const Input& input = World::Get().input();
  // The scale is held between 0.05 and 4 and each side is at least one pixel: 1920 x 1080 at 0.5
  // gives 960 x 540.
  const float scale = std::clamp(settings_.screenScale, 0.05f, 4.0f);
  return {std::max(1, static_cast<int>(std::lround(static_cast<float>(input.screenWidth()) * scale))),
          std::max(1, static_cast<int>(std::lround(static_cast<float>(input.screenHeight()) * scale)))};
}

void Renderer::DrawScreen() {
  if (!World::Exists() || !state_->context->MakeCurrent()) return;
  RenderTarget& target = state_->screen;
  const glm::ivec2 size = screenSize();
  if (!target.Resize(size.x, size.y)) {
    TooLarge(size.x, size.y);
    return;
  }
  target.Bind();
  target.Clear(settings_.clearColor);
  // Without a main camera the picture is still cleared and gets its UI.
  if (Camera* camera = Camera::main()) {
    auto* background = camera->GetComponent<CameraBackground>();
    if (background && background->isActiveAndEnabled()) state_->scene->DrawBackground(background->texture);
    const Transform& t = camera->transform();
    state_->scene->DrawWorld({camera->worldToCameraMatrix(), camera->projectionMatrix(), t.position(), t.rotation()});
  }
  state_->ui->Draw(target.width(), target.height());
  state_->cache->EndFrame();
  // Reading back waits for the GPU; finishing here keeps that wait inside the frame's render step.
  glFinish();
  target.MarkDrawn();
  // Lets ReadScreen tell whether the picture belongs to the current frame.
  drawnFrame_ = World::Get().time().frameCount();
}

// In OnRead mode the first read of a frame draws and later reads in that frame reuse the picture.
// The attached() test comes before World::Get(), so no world is asked for when none exists. Null
// means that nothing has been drawn since the last resize, or that the context is unavailable.
std::shared_ptr<Texture> Renderer::ReadScreen() {
  if (updates_ == ScreenUpdates::OnRead && attached() == this &&
      (!state_->screen.drawn() || drawnFrame_ != World::Get().time().frameCount())) {
    DrawScreen();
  }
  if (!state_->screen.drawn() || !state_->context->MakeCurrent()) return nullptr;
  return state_->screen.Read();
}

std::shared_ptr<Texture> Renderer::RenderCamera(const Camera& camera, int width, int height, const ViewOptions& options) {
  if (!state_->context->MakeCurrent()) return nullptr;
  View view;
  const Transform& t = camera.transform();
  // The camera is not told `width` and `height`, so a size whose aspect differs from its
  // projection gives a stretched picture.
  view.setup = {camera.worldToCameraMatrix(), camera.projectionMatrix(), t.position(), t.rotation()};
  auto* background = camera.GetComponent<CameraBackground>();
  if (background && background->isActiveAndEnabled()) view.background = background->texture;
  return Draw(view, width, height, options);
}

std::shared_ptr<Texture> Renderer::RenderView(const CameraPose& pose, const CameraIntrinsics& intrinsics, const ViewOptions& options) {
  return RenderView(pose, ProjectionFromIntrinsics(intrinsics), intrinsics.width, intrinsics.height, options);
}

std::shared_ptr<Texture> Renderer::RenderView(const CameraPose& pose, const Mat4& projection, int width, int height,
                                              const ViewOptions& options) {
  if (!state_->context->MakeCurrent()) return nullptr;
  View view{FromPose(pose, projection), nullptr};
  return Draw(view, width, height, options);
}

GrayImage Renderer::RenderGrayFrame(const CameraPose& pose, const CameraIntrinsics& intrinsics, const GrayFrameSettings& sensor,
                                    const GameObject* only, DepthImage* depth) {
  ViewOptions options;
  options.background = false;
  options.only = only;
  auto colour = RenderView(pose, intrinsics, options);
  if (!colour) return {};
  // Must follow RenderView directly, because the depth is read from the offscreen target it has
  // just filled. When the render fails, `depth` is left untouched.
  if (depth) *depth = ReadDepth(intrinsics);
  GrayImage gray = ToGray(*colour);
  ApplySensorEffects(gray, sensor);
  return gray;
}

// Turns the depths of the last offscreen drawing into metres along the view axis. It does not make
// the context current itself, and `intrinsics` must be those of that drawing, or the distances
// come out wrong. The result is empty when depth cannot be read.
DepthImage Renderer::ReadDepth(const CameraIntrinsics& intrinsics) {
  DepthImage out;
  std::vector<float> window = state_->offscreen.ReadDepth();
  if (window.empty()) return out;
  out.width = state_->offscreen.width();
  out.height = state_->offscreen.height();
  out.metres.resize(window.size());
  // The inverse of the projection's depth: window depth d is (ndc + 1) / 2.
  const double n = intrinsics.nearClip, f = intrinsics.farClip > n ? intrinsics.farClip : n + 1;
  for (size_t i = 0; i < window.size(); ++i) {
    const double ndc = 2.0 * window[i] - 1.0;
    // Window depth 0 gives n and values near 1 approach f; with n = 1 and f = 3, depth 0.5 gives 6
    // / 4 = 1.5 metres. Exactly 1 means nothing was drawn there and is stored as 0.
    out.metres[i] = window[i] >= 1.0f ? 0.0f : static_cast<float>(2 * f * n / ((f + n) - ndc * (f - n)));
  }
  return out;
}

std::shared_ptr<Texture> Renderer::RenderTopDown(const Bounds& area, float pixelsPerMetre, const ViewOptions& options) {
  if (!state_->context->MakeCurrent()) return nullptr;
  constexpr float kMaxSide = 4096;
  Vec3 lo = area.min(), hi = area.max();
  // The floor of one centimetre keeps a flat or empty area from dividing by zero below.
  float spanX = std::max(hi.x - lo.x, 0.01f), spanZ = std::max(hi.z - lo.z, 0.01f);
  // One scale serves both sides, so the proportions hold: 100 x 50 metres at 100 pixels per metre
  // would be 10000 wide, so the scale drops to 40.96 and the picture is 4096 x 2048.
  float scale = std::min({std::max(pixelsPerMetre, 0.01f), kMaxSide / spanX, kMaxSide / spanZ});
  // Looking down (+z of the camera is the world's -y), the camera's up is the world's +z.
  CameraPose above{{(lo.x + hi.x) / 2, hi.y + 1, (lo.z + hi.z) / 2}, Euler({90, 0, 0})};
  // The camera sits one metre above the box and sees one metre below it: a box 3 metres high gives
  // a depth of 5, with its top at 1 and its bottom at 4.
  float depth = hi.y - lo.y + 2;
  Mat4 projection = glm::orthoLH_NO(-spanX / 2, spanX / 2, -spanZ / 2, spanZ / 2, 0.0f, depth);
  View view{FromPose(above, projection), nullptr};
  ViewOptions topDown = options;
  topDown.ui = false;
  // A side that rounds to 0 is raised to one pixel by Resize.
  return Draw(view, static_cast<int>(std::lround(spanX * scale)), static_cast<int>(std::lround(spanZ * scale)), topDown);
}

std::string Renderer::rendererName() const {
  state_->context->MakeCurrent();
  return state_->context->rendererName();
}

}  // namespace pel
