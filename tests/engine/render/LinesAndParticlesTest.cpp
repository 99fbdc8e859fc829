/*
 * Draws a line and a single particle with the headless renderer and reads back pixels at projected
 * world points. Each check names the hue expected just inside or just outside a shape, so it
 * covers size and placement as well as colour. The background is cleared to black, so "---" means
 * that nothing was drawn there.
 */
#include <gtest/gtest.h>

#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "tests/engine/render/RenderTest.h"

namespace pel {
namespace {

class LinesAndParticlesTest : public test::RenderTest {};

TEST_F(LinesAndParticlesTest, ALineIsARibbonOfItsWidthWithItsTextureAlongIt) {
  Camera* camera = MakeCamera();
  auto* line = GameObject::Create("Route")->AddComponent<LineRenderer>();
  line->SetPositions({{-1, 0, 3}, {0, 0, 3}, {1, 0, 3}});
  line->startWidth = line->endWidth = 0.2f;
  // Left half green, right half blue, stretched once along the line.
  auto halves = Texture::Solid(8, 2, 0x0000ffffu);
  // The texture starts blue; texels 0 to 3 of each row get green set and blue cleared, at bytes 1
  // and 2 of their four.
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) halves->pixels[static_cast<size_t>((y * 8 + x) * 4 + 1)] = 255, halves->pixels[static_cast<size_t>((y * 8 + x) * 4 + 2)] = 0;
  }
  line->material = std::make_shared<Material>();
  line->material->SetMainTexture(halves);

  auto view = renderer_->RenderCamera(*camera, kWidth, kHeight);
  ASSERT_TRUE(view);
  EXPECT_EQ(Hue(At(*view, camera->WorldToScreenPoint({-0.6f, 0, 3}))), "-g-") << "the texture's start at the line's start";
  EXPECT_EQ(Hue(At(*view, camera->WorldToScreenPoint({0.6f, 0, 3}))), "--b");
  // Half the width is 0.1 m, so 0.07 lies on the ribbon and the 0.16 below lies off it.
  EXPECT_EQ(Hue(At(*view, camera->WorldToScreenPoint({0.6f, 0.07f, 3}))), "--b") << "inside the 0.2 m width";
  EXPECT_EQ(Hue(At(*view, camera->WorldToScreenPoint({0.6f, 0.16f, 3}))), "---") << "outside it";
  EXPECT_EQ(Hue(At(*view, camera->WorldToScreenPoint({1.3f, 0, 3}))), "---") << "past its end";

  line->startColor = line->endColor = {1, 1, 1, 0.5f};
  auto faded = renderer_->RenderCamera(*camera, kWidth, kHeight);
  // Index 2 is blue. At half alpha over black it should come out at half its full value, within
  // rounding.
  int full = At(*view, camera->WorldToScreenPoint({0.6f, 0, 3}))[2], half = At(*faded, camera->WorldToScreenPoint({0.6f, 0, 3}))[2];
  EXPECT_NEAR(half * 2, full, 6) << "colours blend over what is behind";
}

TEST_F(LinesAndParticlesTest, ParticlesAreSquaresFacingTheCameraUntilTheirLifeEnds) {
  GameObject* emitter = GameObject::Create("Sparks");
  emitter->transform().SetPosition({0, 0, 3});
  auto* sparks = emitter->AddComponent<ParticleSystem>();
  sparks->playOnAwake = false;
  // With the system stopped, the particle from Emit(1) is the one under test; zero speed keeps it
  // at the emitter, in the middle of both views.
  sparks->Stop();
  sparks->startSpeed = 0;
  sparks->startSize = 0.5f;
  sparks->startLifetime = 1;
  sparks->startColor = sparks->endColor = {1, 1, 0, 1};
  sparks->Emit(1);
  Camera* camera = MakeCamera();

  // The second view is from the side, where a square fixed facing the first would be seen edge-on
  // and vanish.
  for (Vec3 from : {Vec3(0, 0, 0), Vec3(3, 0, 3)}) {
    camera->transform().SetPositionAndRotation(from, LookRotation(Vec3(0, 0, 3) - from, vec3::up));
    auto view = renderer_->RenderCamera(*camera, kWidth, kHeight);
    EXPECT_EQ(Hue(At(*view, kWidth / 2, kHeight / 2)), "rg-") << "seen from " << from.x;
    // Probes 0.2 m up and 0.2 m along the camera's right, inside the half size of 0.25 but outside
    // a disc of that radius.
    Vec3 corner = camera->WorldToScreenPoint(Vec3(0, 0.2f, 3) + camera->transform().rotation() * Vec3(0.2f, 0, 0));
    EXPECT_EQ(Hue(At(*view, corner)), "rg-") << "a square across the view, seen from " << from.x;
  }
  // 60 steps of 0.02 s make 1.2 s, past the lifetime of 1 s.
  Run(60, 0.02);
  EXPECT_TRUE(sparks->particles().empty());
  EXPECT_EQ(Hue(At(*renderer_->RenderCamera(*camera, kWidth, kHeight), kWidth / 2, kHeight / 2)), "---");
}

}  // namespace
}  // namespace pel
