#pragma once
// The renderer: draws the world through its cameras on a headless GPU context, into the screen
// (once per frame, when attached to the world) or into offscreen pictures.
//
// The screen is the main camera's view at the input's screen size: the camera's background
// picture (CameraBackground), the scene's meshes, lines and particles, then the canvases on
// top. What was drawn last stays readable until the next frame (screen capture).
//
// A renderer is optional: Create returns null where no GPU context can be had, and the engine
// runs without pictures. All calls are for the main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/math/Math.h"
#include "engine/render/CameraIntrinsics.h"
#include "engine/render/DepthImage.h"
#include "engine/render/GrayFrame.h"
#include "engine/render/GrayImage.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace pel {

class Camera;
class GameObject;
class World;

struct RendererSettings {
  /// The colour where nothing is drawn (RGBA, each 0 to 1).
  Vec4 clearColor{0.08f, 0.09f, 0.11f, 1};
  /// The font of UI texts; empty: the first CJK font of the system that exists.
  std::string fontPath;
  /// The screen is drawn at the input's screen size times this (0.5: pictures at half the size,
  /// a quarter of the cost, while the module's layout keeps the screen's own size).
  float screenScale = 1;
};

/// What one offscreen picture shows besides the scene's meshes.
struct ViewOptions {
  /// Draws the canvases on top, scaled from the screen to the picture.
  bool ui = false;
  /// Draws the background picture of the camera (when it has one).
  bool background = true;
  /// Draws only the objects in this tree (for example the floor model alone); null: all.
  const GameObject* only = nullptr;
  /// The colour where nothing is drawn; none: the renderer's clear colour.
  std::optional<Vec4> clearColor;
};

class Renderer {
 public:
  /// A renderer with its own context; null (with `why` set) when no GPU context can be had,
  /// which is logged once per program.
  static std::unique_ptr<Renderer> Create(const RendererSettings& settings = {}, std::string* why = nullptr);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  enum class ScreenUpdates {
    /// The world draws the screen at the render step of every frame.
    EveryFrame,
    /// The screen is drawn only when it is read, at most once a frame (for fast runs that need
    /// a few pictures, not every frame).
    OnRead,
  };
  /// Makes this the renderer of `world`'s screen (screen capture reads it) from now on, until it
  /// is destroyed or another is attached.
  void Attach(World& world, ScreenUpdates updates = ScreenUpdates::EveryFrame);
  /// The renderer attached to the current world; null when none.
  static Renderer* attached();

  /// Draws the screen now.
  void DrawScreen();
  /// The size the screen is drawn at, in pixels: the input's screen size times the screen scale.
  glm::ivec2 screenSize() const;
  /// The screen as last drawn (RGBA, the screen's size), drawn first when attached with OnRead
  /// and not yet drawn this frame; null when nothing was drawn.
  std::shared_ptr<Texture> ReadScreen();

  /// `camera`'s view drawn into a new picture of `width` x `height` pixels (RGBA); null (logged
  /// once) when the GPU cannot hold a picture that large. The same holds for every picture below.
  std::shared_ptr<Texture> RenderCamera(const Camera& camera, int width, int height, const ViewOptions& options = {});
  /// The view of a camera at `pose` with `intrinsics` (the picture has the intrinsics' size).
  std::shared_ptr<Texture> RenderView(const CameraPose& pose, const CameraIntrinsics& intrinsics, const ViewOptions& options = {});
  /// The view of a camera at `pose` through `projection` (for example another camera's), in a
  /// picture of `width` x `height`.
  std::shared_ptr<Texture> RenderView(const CameraPose& pose, const Mat4& projection, int width, int height,
                                      const ViewOptions& options = {});
  /// A simulated phone camera frame: the objects in `only`'s tree (all when null) seen from
  /// `pose` through `intrinsics`, as one 8-bit gray channel with the sensor effects of `sensor`.
  /// With `depth`, the same frame's depth buffer is read back into it (left empty when the GPU
  /// cannot read depth).
  GrayImage RenderGrayFrame(const CameraPose& pose, const CameraIntrinsics& intrinsics, const GrayFrameSettings& sensor = {},
                            const GameObject* only = nullptr, DepthImage* depth = nullptr);

  /// The ground below `area` seen straight down without perspective (world x to the right,
  /// world z up the picture), `pixelsPerMetre` pixels to the metre (no background picture, no UI).
  /// The picture is at most 4096 pixels on a side (the scale shrinks to fit).
  std::shared_ptr<Texture> RenderTopDown(const Bounds& area, float pixelsPerMetre, const ViewOptions& options = {});

  /// The GL renderer's own name (for example "llvmpipe (LLVM 15.0.6, 256 bits)").
  std::string rendererName() const;
  const RendererSettings& settings() const { return settings_; }

 private:
  struct State;
  explicit Renderer(std::unique_ptr<State> state, RendererSettings settings);
  struct View;
  std::shared_ptr<Texture> Draw(const View& view, int width, int height, const ViewOptions& options);
  /// The last offscreen picture's depth buffer in metres, for a view through `intrinsics`.
  DepthImage ReadDepth(const CameraIntrinsics& intrinsics);

  std::unique_ptr<State> state_;
  RendererSettings settings_;
  ScreenUpdates updates_ = ScreenUpdates::EveryFrame;
  /// The frame count of the world when the screen was last drawn.
  uint64_t drawnFrame_ = 0;
};

}  // namespace pel
