/*
 * Simulates particles on the CPU and turns them into camera-facing triangles. Update ages and
 * moves the live ones, drops the expired, then emits new ones, so a newborn first moves on the
 * next update.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace pel {

Vec3 ParticleSystem::RandomDirection() {
  std::uniform_real_distribution<float> unit(0, 1);
  float cosMax = std::cos(std::clamp(coneAngle, 0.0f, 180.0f) * kDeg2Rad);
  // Even steps in z cover equal areas of a sphere, so directions spread evenly over the cone; at
  // 180 degrees cosMax is -1 and z reaches the whole sphere.
  float z = 1 - unit(random_) * (1 - cosMax);
  float ring = std::sqrt(std::max(0.0f, 1 - z * z));
  float turn = unit(random_) * 6.2831853f;
  return transform().rotation() * Vec3(ring * std::cos(turn), ring * std::sin(turn), z);
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    // The lifetime floor keeps BuildQuads from dividing by zero.
    particles_.push_back({transform().position(), RandomDirection() * startSpeed, 0, std::max(startLifetime, 1e-3f), startSize});
  }
}

void ParticleSystem::Update() {
  float dt = World::Get().time().deltaTime();
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_) return;
  pending_ += emissionRate * dt;
  // The fraction carries over: a rate of 10 with dt 0.25 gives 2.5, so 2 are emitted and 0.5
  // waits.
  int due = static_cast<int>(pending_);
  pending_ -= static_cast<float>(due);
  Emit(due);
}

size_t ParticleSystem::BuildQuads(Vec3 cameraRight, Vec3 cameraUp, std::vector<DynamicVertex>& out) const {
  out.clear();
  for (const Particle& p : particles_) {
    Vec4 color = glm::mix(startColor, endColor, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
    Vec3 r = cameraRight * (p.size * 0.5f), u = cameraUp * (p.size * 0.5f);
    DynamicVertex a{p.position - r - u, {0, 0}, color}, b{p.position + r - u, {1, 0}, color};
    DynamicVertex c{p.position + r + u, {1, 1}, color}, d{p.position - r + u, {0, 1}, color};
    for (const DynamicVertex& v : {a, d, c, a, c, b}) out.push_back(v);
  }
  return out.size();
}

}  // namespace pel
