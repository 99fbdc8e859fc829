#pragma once
// A world with a headless renderer, and helpers to build small scenes and read pixels. Tests
// skip only when the EGL library itself is missing; any other failure to render fails them.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBackground.h"
#include "engine/render/GlContext.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "tests/support/TestWorld.h"

namespace pel::test {

using Rgba = std::array<int, 4>;

class RenderTest : public WorldTest {
 protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;

  void SetUp() override {
    WorldTest::SetUp();
    if (!GlContext::EglAvailable()) GTEST_SKIP() << "no EGL library on this machine (scripts/install-deps installs Mesa's)";
    std::string why;
    RendererSettings settings;
    settings.clearColor = Vec4(0, 0, 0, 1);
    renderer_ = Renderer::Create(settings, &why);
    ASSERT_TRUE(renderer_) << why;
    world().input().SetScreenSize(kWidth, kHeight);
  }
  void TearDown() override {
    renderer_.reset();
    WorldTest::TearDown();
  }

  /// The main camera at `position`, turned by Euler angles `euler` (degrees).
  static Camera* MakeCamera(Vec3 position = {0, 0, 0}, Vec3 euler = {0, 0, 0}) {
    GameObject* go = GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform().SetPosition(position);
    go->transform().SetLocalEulerAngles(euler);
    return go->AddComponent<Camera>();
  }

  /// A cube of side `size` centred at `centre`, of one unlit colour.
  static GameObject* MakeCube(const std::string& name, Vec3 centre, float size, Vec4 rgba) {
    static const std::shared_ptr<Mesh> cube = UnitCube();
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(centre);
    go->transform().SetLocalScale(Vec3(size));
    go->AddComponent<MeshFilter>()->mesh = cube;
    auto material = std::make_shared<Material>();
    material->shader = "Unlit/Color";
    material->SetColor(rgba);
    go->AddComponent<MeshRenderer>()->SetMaterial(material);
    return go;
  }

  /// The pixel `x` from the left and `y` from the bottom (the engine's screen points).
  static Rgba At(const Texture& t, int x, int y) {
    const uint8_t* p = t.pixels.data() + (static_cast<size_t>(t.height - 1 - y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  static Rgba At(const Texture& t, Vec3 screen) { return At(t, static_cast<int>(screen.x), static_cast<int>(screen.y)); }

  static bool Near(Rgba a, Rgba b, int tolerance = 8) {
    for (int i = 0; i < 3; ++i) {
      if (std::abs(a[i] - b[i]) > tolerance) return false;
    }
    return true;
  }

  /// Which of red, green and blue are clearly lit (above a quarter), as "rgb" with "-" for
  /// dark ones: lit surfaces keep their hue whatever the light.
  static std::string Hue(Rgba c) {
    std::string out = "---";
    for (int i = 0; i < 3; ++i) {
      if (c[i] > 64) out[i] = "rgb"[i];
    }
    return out;
  }

  std::unique_ptr<Renderer> renderer_;

 private:
  static std::shared_ptr<Mesh> UnitCube() {
    auto mesh = std::make_shared<Mesh>();
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
      for (float sign : {-1.0f, 1.0f}) {
        Vec3 n = axes[axis] * sign, u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
        auto base = static_cast<uint32_t>(mesh->vertices.size());
        for (Vec2 c : {Vec2(-1, -1), Vec2(-1, 1), Vec2(1, 1), Vec2(1, -1)}) {
          mesh->vertices.push_back(0.5f * (n + u * c.x + v * c.y));
          mesh->normals.push_back(n);
          mesh->uv.push_back((c + 1.0f) * 0.5f);
        }
        // Fronts wind clockwise seen from outside (left-handed): the edges' cross product points out.
        Vec3 a = mesh->vertices[base], b = mesh->vertices[base + 1], c = mesh->vertices[base + 2];
        bool outward = glm::dot(glm::cross(b - a, c - a), n) > 0;
        for (uint32_t i : outward ? std::array<uint32_t, 6>{0, 1, 2, 0, 2, 3} : std::array<uint32_t, 6>{0, 2, 1, 0, 3, 2}) {
          mesh->indices.push_back(base + i);
        }
      }
    }
    mesh->RecalculateBounds();
    return mesh;
  }
};

}  // namespace pel::test
