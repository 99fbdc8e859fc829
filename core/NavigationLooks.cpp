/*
 * Makes the ribbon's material and the guide's model from code, without asset files. The ribbon
 * material is built on first request and then shared, while each guide gets a mesh and two
 * materials of its own. The guide's mesh is three ellipsoids appended one after another, and the
 * index count between them separates body from beak.
 */
#include "core/NavigationLooks.h"

#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace pel {
namespace {

constexpr float kPi = 3.14159265f;

/// Chevrons along u (the route's direction), four over the drawn stretch, on a clear ground.
std::shared_ptr<Texture> ChevronTexture() {
  constexpr int kWidth = 128, kHeight = 32;
  auto texture = Texture::Solid(kWidth, kHeight, 0xffffff60u, "RibbonChevrons");
  for (int y = 0; y < kHeight; ++y) {
    // Distance from the middle line, 0 to 0.5. The half pixel makes the rows symmetric: 15 and 16
    // both give 1/64.
    const float across = std::fabs((static_cast<float>(y) + 0.5f) / kHeight - 0.5f);
    for (int x = 0; x < kWidth; ++x) {
      // Constant along + across: the tip, at the middle, lies farthest along.
      const float d = std::fmod(static_cast<float>(x) / kWidth * 4 + across, 1.0f);
      // Raises only the alpha byte. One period is 32 pixels: a middle row is bright at x 11 to 18,
      // row 0 already at 0 to 3, which bends the band into a chevron.
      if (d > 0.35f && d < 0.6f) texture->pixels[static_cast<size_t>((y * kWidth + x) * 4 + 3)] = 0xff;
    }
  }
  return texture;
}

/// An ellipsoid of `radii` about `centre`, as triangles appended to `mesh`, wound as the
/// engine's fronts are (clockwise seen from outside).
void AddEllipsoid(Mesh& mesh, Vec3 centre, Vec3 radii) {
  constexpr int kRings = 10, kSegments = 16;
  // Indices are offset by the vertices already present, so several ellipsoids can share one mesh.
  const auto base = static_cast<uint32_t>(mesh.vertices.size());
  for (int r = 0; r <= kRings; ++r) {
    const float polar = kPi * static_cast<float>(r) / kRings;
    // Runs one past the last segment: that column repeats the first one's positions but has u = 1,
    // so the texture does not run backwards at the seam.
    for (int s = 0; s <= kSegments; ++s) {
      const float turn = 2 * kPi * static_cast<float>(s) / kSegments;
      const Vec3 unit(std::sin(polar) * std::cos(turn), std::cos(polar), std::sin(polar) * std::sin(turn));
      mesh.vertices.push_back(centre + unit * radii);
      // Dividing by the radii gives the true surface normal; the plain direction would be wrong
      // wherever the radii differ.
      mesh.normals.push_back(glm::normalize(unit / radii));
      mesh.uv.emplace_back(static_cast<float>(s) / kSegments, static_cast<float>(r) / kRings);
    }
  }
  auto at = [&](int r, int s) { return base + static_cast<uint32_t>(r * (kSegments + 1) + s); };
  auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
    const Vec3 out = mesh.vertices[a] - centre;
    // Corners may come in either order: b and c are swapped unless the cross product points away
    // from the centre.
    const bool front = glm::dot(glm::cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]), out) > 0;
    mesh.indices.insert(mesh.indices.end(), {a, front ? b : c, front ? c : b});
  };
  for (int r = 0; r < kRings; ++r) {
    for (int s = 0; s < kSegments; ++s) {
      // At a pole a whole ring falls on one point, so the triangle with two corners there is left
      // out. That leaves 288 triangles, or 864 indices.
      if (r > 0) triangle(at(r, s), at(r + 1, s), at(r, s + 1));
      if (r + 1 < kRings) triangle(at(r, s + 1), at(r + 1, s), at(r + 1, s + 1));
    }
  }
}

std::shared_ptr<Material> Coloured(const char* name, Vec4 rgba) {
  auto material = std::make_shared<Material>();
  material->name = name;
  material->SetColor(rgba);
  return material;
}

}  // namespace

// Every caller gets the same pointer, so a change to the material shows on all ribbons.
std::shared_ptr<Material> RibbonMaterial() {
  static const std::shared_ptr<Material> ribbon = [] {
    auto material = std::make_shared<Material>();
    material->name = "NavigationRibbon";
    material->shader = "Unlit/Transparent";
    material->SetColor({0.15f, 0.6f, 1, 0.9f});
    material->SetMainTexture(ChevronTexture());
    material->SetFloat("_Mode", 2);
    material->SetFloat("_Cull", 0);
    return material;
  }();
  return ribbon;
}

void AddGuideModel(GameObject& guide, GameObject& model) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Duck";
  AddEllipsoid(*mesh, {0, 0.18f, -0.03f}, {0.17f, 0.15f, 0.24f});
  AddEllipsoid(*mesh, {0, 0.42f, 0.13f}, {0.11f, 0.11f, 0.11f});
  // Taken after torso and head: 1728 indices. The beak's 864 follow, and the submeshes below are
  // in the order of the materials.
  const auto body = static_cast<uint32_t>(mesh->indices.size());
  AddEllipsoid(*mesh, {0, 0.4f, 0.26f}, {0.06f, 0.025f, 0.07f});
  mesh->RecalculateBounds();
  model.AddComponent<MeshFilter>()->mesh = mesh;
  auto* renderer = model.AddComponent<MeshRenderer>();
  renderer->materials = {Coloured("DuckBody", {1, 0.85f, 0.15f, 1}), Coloured("DuckBeak", {1, 0.45f, 0.1f, 1})};
  renderer->subMeshes = {{0, body}, {body, static_cast<uint32_t>(mesh->indices.size()) - body}};
  auto* volume = guide.AddComponent<BoxCollider>();
  // Spans y -0.005 to 0.545, just enclosing the model's 0.03 to 0.53.
  volume->center = {0, 0.27f, 0};
  volume->size = {0.35f, 0.55f, 0.55f};
}

}  // namespace pel
