#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/ImageConversion.h"
#include "engine/render/ParticleSystem.h"
#include "navigation/ParticleMove.h"
#include "tests/engine/render/RenderTest.h"

namespace pel::test {
namespace {

/// Distance from `p` to the polyline through `points`.
float FromPolyline(Vec3 p, const std::vector<Vec3>& points) {
  float best = 1e9f;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Vec3 a = points[i], ab = points[i + 1] - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    best = std::min(best, glm::distance(p, a + t * ab));
  }
  return best;
}

class ParticleMoveTest : public RenderTest {
 protected:
  /// The hues lit within two pixels of where `camera` shows `point`.
  static std::string LitNear(const Texture& view, const Camera& camera, Vec3 point) {
    const Vec3 at = camera.WorldToScreenPoint(point);
    std::string lit = "---";
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        const std::string hue = Hue(At(view, static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy));
        for (int i = 0; i < 3; ++i) lit[i] = hue[i] != '-' ? hue[i] : lit[i];
      }
    }
    return lit;
  }
};

// Three 2 m segments in a plane facing the camera; the emitter's mesh is a 0.3 m square at the
// start, set off to the side of its object's origin, so being born on it shows.
TEST_F(ParticleMoveTest, ParticlesBornOnTheMeshFlowAlongThePolylineAndDieAtItsEnd) {
  const std::vector<Vec3> route = {{-2, -1, 6}, {0, -1, 6}, {0, 1, 6}, {2, 1, 6}};
  GameObject* emitter = GameObject::Create("Flow");
  emitter->transform().SetPosition({-2.5f, -1, 6});
  auto square = std::make_shared<Mesh>();
  square->vertices = {{0.35f, -0.15f, 0}, {0.35f, 0.15f, 0}, {0.65f, 0.15f, 0}, {0.65f, -0.15f, 0}};
  square->indices = {0, 1, 2, 0, 2, 3};
  square->RecalculateBounds();
  emitter->AddComponent<MeshFilter>()->mesh = square;
  emitter->AddComponent<MeshRenderer>();
  auto* system = emitter->AddComponent<ParticleSystem>();
  system->playOnAwake = false;
  system->emissionRate = 80;
  system->startLifetime = 3;
  system->startSpeed = 0;
  system->startSize = 0.12f;
  system->startColor = system->endColor = {1, 1, 0, 1};
  auto* flow = emitter->AddComponent<ParticleMove>();
  flow->points = route;
  // Each of the four ages' quarters covers one 2 m segment in 0.75 s.
  flow->speed = 4.0f / 3.0f;
  Run(2, 0.05);
  ASSERT_TRUE(system->isPlaying()) << "enabling the flow starts the system";
  float spread = 0;
  int young = 0;
  for (const ParticleSystem::Particle& p : system->particles()) {
    if (p.remainingLifetime < p.startLifetime) continue;  // born before the flow set the shape
    ++young;
    EXPECT_NEAR(p.position.x, -2, 0.151f) << "born on the square, not at the object's origin (-2.5)";
    EXPECT_NEAR(p.position.y, -1, 0.151f);
    spread = std::max(spread, std::abs(p.position.y + 1));
  }
  EXPECT_GE(young, 3);
  EXPECT_GT(spread, 0.03f) << "spread over the square";

  Run(150, 0.02);
  ASSERT_GT(system->particles().size(), 100u);
  int offRoute = 0, pastTheEnd = 0;
  for (const ParticleSystem::Particle& p : system->particles()) {
    offRoute += FromPolyline(p.position, route) > 0.2f ? 1 : 0;
    pastTheEnd += (p.startLifetime - p.remainingLifetime) / p.startLifetime > 0.75f + 0.02f ? 1 : 0;
  }
  EXPECT_EQ(offRoute, 0);
  EXPECT_EQ(pastTheEnd, 0) << "none lives past the last point";

  Camera* camera = MakeCamera();
  auto view = renderer_->RenderCamera(*camera, kWidth, kHeight);
  ASSERT_TRUE(view);
  std::filesystem::create_directories(PELORIN_TEST_PICTURES);
  std::ofstream(std::filesystem::path(PELORIN_TEST_PICTURES) / "particle-move.png", std::ios::binary) << EncodeToPNG(*view);
  for (Vec3 on : {Vec3(-1, -1, 6), Vec3(0, 0, 6), Vec3(1, 1, 6)}) {
    EXPECT_EQ(LitNear(*view, *camera, on), "rg-") << "on the route at " << on.x << ", " << on.y;
  }
  for (Vec3 off : {Vec3(-2, 1, 6), Vec3(2, -1, 6), Vec3(2.6f, 1, 6)}) {
    EXPECT_EQ(LitNear(*view, *camera, off), "---") << "off the route at " << off.x << ", " << off.y;
  }
}

}  // namespace
}  // namespace pel::test
