/*
 * Draws a floor model from a grid of camera places and headings, giving gray pictures with depth
 * and pose for building maps. RenderGridScan loads the scene, measures its planes and hands each
 * frame to a callback, while GridScanFrames applies the same Places rule to tell the total.
 * FloorScene's two render methods convert poses in opposite directions, from engine to map and
 * back. FloorHash condenses the bundle and the settings into one number, so that a change in
 * either shows.
 */
#include "servers/positioning/visual/GridScan.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/ZipArchive.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace pel::vps_server {
namespace {

/// The sub-roots of a floor model that the AR content hangs under (the content format's names):
/// a phone's camera sees the floor, not the content.
constexpr const char* kContentRoots[] = {"TargetsRoot", "AdvertiseRoot", "PropsRoot", "VideosRoot", "FxShaderRoot", "StoreTitleRoot", "GifRoot"};

/// `count` places evenly from `lo` to `hi` (one in the middle when there is no room).
std::vector<float> Evenly(float lo, float hi, int count) {
  // Also keeps the divisor count - 1 below from being zero.
  if (hi <= lo || count < 2) return {(lo + hi) / 2};
  std::vector<float> out;
  for (int i = 0; i < count; ++i) out.push_back(lo + (hi - lo) * static_cast<float>(i) / static_cast<float>(count - 1));
  return out;
}

// Rounding up keeps neighbours no further apart than the spacing. From 0 to 10 with margin 1,
// spacing 3 and minRows 2, the span 8 gives ceil(8 / 3) + 1 = 4 places, at 1, 3.67, 6.33 and 9.
// From 0 to 1 the margins cross over, and Evenly returns the one middle place, 0.5.
std::vector<float> Places(float lo, float hi, const GridScanSettings& s) {
  const float span = hi - lo - 2 * s.margin;
  const int count = std::max(static_cast<int>(std::ceil(span / s.spacing)) + 1, s.minRows);
  return Evenly(lo + s.margin, hi - s.margin, count);
}

/// The map frame is the content frame with y down, and a camera's y points down in the vision
/// convention: the flip takes an engine camera's pose to its map pose and back.
const Mat4 kFlip = glm::scale(Mat4(1.0f), Vec3(1, -1, 1));

}  // namespace

// The world is declared first, so it exists before the renderer and the bundle and outlives both.
struct FloorScene::Parts {
  World world;
  std::unique_ptr<Renderer> renderer;
  std::shared_ptr<AssetBundle> bundle;
};

FloorScene::FloorScene(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

FloorScene::~FloorScene() = default;

std::unique_ptr<FloorScene> FloorScene::Load(const std::string& bundlePath, std::string& error) {
  auto parts = std::make_unique<Parts>();
  parts->renderer = Renderer::Create({}, &error);
  if (!parts->renderer) return nullptr;
  parts->bundle = AssetBundle::LoadFromFile(bundlePath);
  // A bundle that does not load and one without the asset end in the same error.
  std::shared_ptr<GameObject> model = parts->bundle ? parts->bundle->LoadAsset("Ground") : nullptr;
  if (!model) {
    error = bundlePath + ": no floor model (a bundle with the asset \"Ground\")";
    return nullptr;
  }
  std::unique_ptr<FloorScene> scene(new FloorScene(std::move(parts)));
  scene->floor_ = GameObject::Instantiate(*model);
  // The roots are switched off in the instance just made; a root this model lacks is skipped.
  for (const char* name : kContentRoots) {
    if (Transform* root = scene->floor_->transform().Find(name)) root->gameObject()->SetActive(false);
  }
  return scene;
}

ScanFrame FloorScene::Render(Vec3 at, Quat turn, const CameraIntrinsics& k) {
  ScanFrame frame;
  DepthImage depth;
  frame.gray = parts_->renderer->RenderGrayFrame({at, turn}, k, {}, floor_, &depth);
  ScanEntry& e = frame.entry;
  e.width = k.width, e.height = k.height, e.fx = k.fx, e.fy = k.fy, e.cx = k.cx, e.cy = k.cy;
  // The flip is its own inverse, and applying it on both sides rewrites the whole pose with y
  // down: a camera at (2, 1.5, 3) gets the map position (2, -1.5, 3).
  const Mat4 cameraToMap = kFlip * glm::translate(Mat4(1.0f), at) * glm::mat4_cast(turn) * kFlip;
  // Stored column by column, so the position lands at indices 12 to 14.
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) e.cameraToMap[static_cast<size_t>(c * 4 + r)] = cameraToMap[c][r];
  }
  frame.depth.resize(depth.metres.size());
  for (size_t i = 0; i < depth.metres.size(); ++i) {
    // Depth is kept as whole millimetres in 16 bits: 2.5 m becomes 2500. A value that does not
    // fit, such as 70 m, becomes 0, the same as a pixel without depth.
    const float mm = std::round(depth.metres[i] * 1000);
    frame.depth[i] = mm > 0 && mm <= 65535 ? static_cast<uint16_t>(mm) : 0;
  }
  return frame;
}

// `m` holds the three rotation columns and then the position, nine floats and three, without the
// constant bottom row. It is the way back from Render: a map pose comes in and an engine pose goes
// to the renderer.
GrayImage FloorScene::RenderAt(const std::array<float, 12>& m, const CameraIntrinsics& k) {
  Mat4 cameraToMap(1.0f);
  for (int c = 0; c < 3; ++c) cameraToMap[c] = Vec4(m[static_cast<size_t>(c * 3)], m[static_cast<size_t>(c * 3 + 1)], m[static_cast<size_t>(c * 3 + 2)], 0);
  cameraToMap[3] = Vec4(m[9], m[10], m[11], 1);
  const Mat4 content = kFlip * cameraToMap * kFlip;
  return parts_->renderer->RenderGrayFrame({Vec3(content[3]), glm::quat_cast(glm::mat3(content))}, k, {}, floor_);
}

// Gives a world-space box for each child of "Planes" that has a mesh. Without that node the list
// is empty, which RenderGridScan reports as an error.
std::vector<Bounds> WalkablePlanes(const GameObject& floor) {
  std::vector<Bounds> out;
  const Transform* planes = floor.transform().Find("Planes");
  if (!planes) return out;
  for (int i = 0; i < planes->childCount(); ++i) {
    const Transform& plane = *planes->GetChild(i);
    const auto* filter = plane.gameObject()->GetComponent<MeshFilter>();
    if (!filter || !filter->mesh) continue;
    // Starts inside out, so that the first corner replaces both ends.
    Vec3 lo(1e30f), hi(-1e30f);
    const Bounds& b = filter->mesh->bounds;
    for (int corner = 0; corner < 8; ++corner) {
      // The low three bits of `corner` choose min or max on x, y and z: corner 5, binary 101, is
      // max x, min y, max z. All eight are transformed because a turned plane can have its
      // extremes at any of them.
      const Vec3 local = b.min() + b.size * Vec3(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1);
      const Vec3 world = plane.TransformPoint(local);
      lo = glm::min(lo, world), hi = glm::max(hi, world);
    }
    out.push_back({(lo + hi) * 0.5f, hi - lo});
  }
  return out;
}

// Has to follow the loops of RenderGridScan, which passes this total with each frame. One plane
// with 4 by 3 places and 8 headings counts 96.
size_t GridScanFrames(const std::vector<Bounds>& planes, const GridScanSettings& s) {
  size_t places = 0;
  for (const Bounds& b : planes) places += Places(b.min().x, b.max().x, s).size() * Places(b.min().z, b.max().z, s).size();
  return places * static_cast<size_t>(std::max(s.headings, 1));
}

uint64_t FloorHash(const std::string& bundle, const GridScanSettings& s, std::string& error) {
  std::unique_ptr<ZipReader> archive = ZipReader::OpenFile(bundle, &error);
  if (!archive) return 0;
  uint64_t hash = 14695981039346656037ull;
  auto add = [&hash](const void* data, size_t size) {
    // Xor first, then multiply, so the order of the bytes matters as well as their values.
    for (size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
  };
  // Bump the recipe when the way maps are built changes (here or in MapBuilder, Features,
  // Vocabulary), so that maps built the old way are built again.
  const std::string recipe = "grid scan 2";
  add(recipe.data(), recipe.size());
  // Floats only, so the array has no padding bytes and can be hashed as raw memory. A new setting
  // that changes the pictures belongs here too, or the hash would not notice it.
  const float settings[] = {s.spacing, s.margin, static_cast<float>(s.minRows), static_cast<float>(s.headings), s.eyeHeight, s.pitchDegrees,
                            s.camera.fx, s.camera.fy, s.camera.cx, s.camera.cy, static_cast<float>(s.camera.width), static_cast<float>(s.camera.height)};
  add(settings, sizeof settings);
  for (const std::string& name : archive->names()) {
    std::string bytes;
    if (!archive->Read(name, bytes, &error)) return 0;
    add(name.data(), name.size());
    add(bytes.data(), bytes.size());
  }
  // 0 is the sign of failure, so a hash that happens to come out as 0 is returned as 1.
  return hash == 0 ? 1 : hash;
}

bool RenderGridScan(const std::string& bundlePath, const GridScanSettings& s, const std::function<void(ScanFrame&&, size_t)>& frame,
                    std::string& error) {
  std::unique_ptr<FloorScene> scene = FloorScene::Load(bundlePath, error);
  if (!scene) return false;
  const std::vector<Bounds> planes = WalkablePlanes(scene->floor());
  if (planes.empty()) {
    error = bundlePath + ": the floor model has no walkable planes (children of \"Planes\")";
    return false;
  }
  const size_t total = GridScanFrames(planes, s);
  for (const Bounds& b : planes) {
    const std::vector<float> xs = Places(b.min().x, b.max().x, s), zs = Places(b.min().z, b.max().z, s);
    for (size_t i = 0; i < xs.size(); ++i) {
      for (size_t j = 0; j < zs.size(); ++j) {
        for (int h = 0; h < s.headings; ++h) {
          // Divides the full turn evenly without reaching 360, which would repeat heading 0: 8
          // headings give 0, 45 and so on up to 315.
          const float heading = 360.0f * static_cast<float>(h) / static_cast<float>(s.headings);
          // Eye height counts from the top of the plane's box. The frame is handed over as a
          // temporary, so the callback has to move out what it wants to keep.
          frame(scene->Render({xs[i], b.max().y + s.eyeHeight, zs[j]}, Euler({s.pitchDegrees, heading, 0}), s.camera), total);
        }
      }
    }
  }
  return true;
}

}  // namespace pel::vps_server
