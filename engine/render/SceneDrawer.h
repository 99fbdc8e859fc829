#pragma once
// Draws the 3D part of a view: the background picture, then every live mesh renderer (opaque
// and cut-out parts first, then the pictures that stand in the scene, then transparent parts far
// to near), line ribbons and particles. A picture in the scene is a raw image that no canvas
// holds: its layout rectangle (about its pivot) in its object's x-y plane, in the object's own
// units, unlit and seen from either side; one without a texture shows nothing.
// Needs the renderer's context current and the target framebuffer bound.
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/DynamicVertex.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GpuCache.h"
#include "engine/render/Texture.h"

namespace pel {

class GameObject;
struct Material;

/// Where a view is drawn from: world to camera, camera to clip space.
struct ViewSetup {
  Mat4 view{1.0f};
  Mat4 projection{1.0f};
  /// The camera's pose in the world.
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
};

class SceneDrawer {
 public:
  explicit SceneDrawer(GpuCache& cache);
  bool ok() const { return meshProgram_.ok() && backgroundProgram_.ok(); }
  const std::string& error() const { return meshProgram_.ok() ? backgroundProgram_.error() : meshProgram_.error(); }

  /// Stretches `background` over the whole target (nothing when null or empty).
  void DrawBackground(const std::shared_ptr<Texture>& background);
  /// Meshes, lines and particles of the current world seen through `view`; only those in the
  /// tree of `only` when it is given.
  void DrawWorld(const ViewSetup& view, const GameObject* only = nullptr);

 private:
  struct Part;
  void CollectMeshes(const ViewSetup& view, const GameObject* only, std::vector<Part>& opaque, std::vector<Part>& transparent);
  void DrawPart(const Part& part, const ViewSetup& view);
  void UseMaterial(const Material* material, bool lit);
  void DrawLinesAndParticles(const ViewSetup& view, const GameObject* only);
  void DrawScenePictures(const ViewSetup& view, const GameObject* only);

  GpuCache& cache_;
  GlProgram meshProgram_;
  GlProgram backgroundProgram_;
  std::vector<DynamicVertex> scratch_;
};

}  // namespace pel
