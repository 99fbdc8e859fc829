// Cost of one trigger step on a terminal floor: static props, trigger zones and moving bodies.
// Args: colliders, percent of them triggers. Fifty of the colliders are moving bodies.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace {

constexpr int kBodies = 50;
constexpr float kFloorSide = 200;
constexpr double kBudgetMicros = 100;

// Each prop is drawn from the shared generator. The braced lists at the position and box size are
// evaluated left to right, so the order of the draws is fixed, and adding or moving one changes
// every later prop.
pel::GameObject* MakeProp(std::mt19937& rng, pel::Transform* group, bool trigger) {
  std::uniform_real_distribution<float> along(-kFloorSide / 2, kFloorSide / 2);
  std::uniform_real_distribution<float> size(0.5f, 3.0f);
  pel::GameObject* prop = pel::GameObject::Create("Prop", group);
  prop->transform().SetPosition({along(rng), 0, along(rng)});
  pel::Collider* collider = nullptr;
  if (rng() % 2) {
    auto* box = prop->AddComponent<pel::BoxCollider>();
    box->size = {size(rng), size(rng), size(rng)};
    collider = box;
  } else {
    auto* sphere = prop->AddComponent<pel::SphereCollider>();
    sphere->radius = size(rng) / 2;
    collider = sphere;
  }
  collider->isTrigger = trigger;
  return prop;
}

void BM_TriggerStep(benchmark::State& state) {
  pel::ApplicationSettings settings;
  settings.persistentDataPath = (std::filesystem::temp_directory_path() / "pelorin-bench").string();
  pel::World world(settings);
  const int colliders = static_cast<int>(state.range(0));
  // Integer division, and the share is taken of all colliders, not of the props: 250 at 10 percent
  // gives 25 triggers among 200 props. At 100 percent every prop is a trigger, while the bodies
  // stay solid.
  const int triggers = colliders * static_cast<int>(state.range(1)) / 100;
  std::mt19937 rng(7);
  pel::Transform* group = nullptr;
  for (int i = 0; i < colliders - kBodies; ++i) {
    // Runs at i = 0 too, so `group` is set before the first prop needs it. Each group then holds
    // up to 20 props.
    if (i % 20 == 0) group = &pel::GameObject::Create("Group")->transform();
    MakeProp(rng, group, i < triggers);
  }
  std::vector<pel::Transform*> bodies;
  for (int i = 0; i < kBodies; ++i) {
    pel::GameObject* body = pel::GameObject::Create("Body");
    body->AddComponent<pel::SphereCollider>()->radius = 0.4f;
    body->AddComponent<pel::Rigidbody>();
    bodies.push_back(&body->transform());
  }
  pel::Physics& physics = world.physics();
  int64_t frame = 0;
  auto moveBodies = [&] {
    for (int i = 0; i < kBodies; ++i) {
      float t = static_cast<float>(frame) * 0.01f + static_cast<float>(i);
      // Each body circles on its own radius, from 1.6 for the first to 80 for the last, which
      // stays inside the floor's half side of 100.
      float r = kFloorSide * 0.4f * static_cast<float>(i + 1) / kBodies;
      bodies[static_cast<size_t>(i)]->SetPosition({r * std::cos(t), 0, r * std::sin(t)});
    }
    ++frame;
  };
  // The first step over the new scene runs before the clock starts, so its cost stays out of the
  // result.
  moveBodies();
  physics.Step();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    moveBodies();
    physics.Step();
  }
  // Measured by hand because the budget counter needs the time itself: 0.05 s over 1000 iterations
  // is 50 microseconds a frame, or 0.5 of the budget.
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["per_collider"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * colliders, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Time per frame over the 0.1 ms budget: at most 1 meets it.
  state.counters["of_budget"] = seconds * 1e6 / static_cast<double>(state.iterations()) / kBudgetMicros;
}
// The first five runs grow the scene at a fixed trigger share; the last two hold 1000 colliders
// and take the share to its extremes.
BENCHMARK(BM_TriggerStep)
    ->Args({250, 10})
    ->Args({500, 10})
    ->Args({1000, 10})
    ->Args({2000, 10})
    ->Args({4000, 10})
    ->Args({1000, 0})
    ->Args({1000, 100})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
