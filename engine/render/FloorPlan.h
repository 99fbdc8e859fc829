#pragma once
// A top-down plan of a floor as a picture: the floor's model seen from straight above, with
// marks (placed content with labels), paths (a walked path, a route) and camera poses drawn on
// it, north (world +z) up.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/CameraIntrinsics.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace pel {

class GameObject;
class Renderer;

struct PlanMark {
  Vec3 position{0, 0, 0};
  std::string label;
  Vec4 colour{1, 0.55f, 0, 1};
};

struct PlanPath {
  std::vector<Vec3> points;
  Vec4 colour{0.1f, 0.5f, 1, 1};
  /// In pixels.
  float width = 3;
};

struct PlanCamera {
  CameraPose pose;
  std::string label;
  Vec4 colour{0.9f, 0.1f, 0.1f, 1};
};

/// One line of the legend: a sample of a mark, a path or a camera, and what it stands for.
struct PlanLegendEntry {
  enum class Sample { Mark, Path, Camera };
  Sample sample = Sample::Mark;
  Vec4 colour{1, 0.55f, 0, 1};
  std::string meaning;
};

struct FloorPlan {
  /// Written at the top left; empty: none.
  std::string title;
  std::vector<PlanMark> marks;
  std::vector<PlanPath> paths;
  std::vector<PlanCamera> cameras;
  /// Drawn at the top right; empty: none.
  std::vector<PlanLegendEntry> legend;
  /// How far the floor model's picture is faded into the background, so that its own decoration
  /// stays faint under what is drawn on it (0: as drawn, 1: gone).
  float floorFade = 0.6f;
  float pixelsPerMetre = 10;
  /// Space around the floor and everything drawn on it, in metres.
  float marginMetres = 2;
  /// Where the floor has nothing.
  Vec4 background{0.95f, 0.95f, 0.93f, 1};
};

/// The box around the meshes of the active renderers in `root`'s tree, in world space; empty
/// at the origin when there are none.
Bounds RendererBounds(const GameObject& root);

/// `floor` drawn from above, faded, with `plan` on it (without a renderer's GPU nothing: null).
/// Paths are drawn under the marks and cameras, then the labels, each beside its mark on the first
/// side free of the labels already written (the cameras' first), then the legend.
std::shared_ptr<Texture> DrawFloorPlan(Renderer& renderer, const GameObject& floor, const FloorPlan& plan);

}  // namespace pel
