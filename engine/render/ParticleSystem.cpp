/*
 * Steps, spawns and tessellates particles kept in one vector. Update moves and culls the live ones
 * first, then turns elapsed time into a whole number of births for Emit, so newborn particles are
 * not aged until the next Update. Emit takes a birth place from the mesh surface, or falls back to
 * the emitter's cone. BuildQuads reads the vector without changing it, so it can run for several
 * cameras between updates.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"

namespace pel {

// Picks z evenly between cos(coneAngle) and 1, which spreads directions evenly over the spherical
// cap; an evenly chosen angle would crowd them around the axis. At 90 degrees z runs from 0 to 1,
// a half sphere.
Vec3 ParticleSystem::RandomDirection() {
  std::uniform_real_distribution<float> unit(0, 1);
  float cosMax = std::cos(std::clamp(coneAngle, 0.0f, 180.0f) * kDeg2Rad);
  float z = 1 - unit(random_) * (1 - cosMax);
  float ring = std::sqrt(std::max(0.0f, 1 - z * z));
  float turn = unit(random_) * 6.2831853f;
  return transform().rotation() * Vec3(ring * std::cos(turn), ring * std::sin(turn), z);
}

bool ParticleSystem::PointOnMesh(Vec3& position, Vec3& direction) {
  const pel::MeshRenderer* renderer = shape.meshRenderer.Get();
  const auto* filter = renderer ? renderer->GetComponent<MeshFilter>() : nullptr;
  const Mesh* mesh = filter ? filter->mesh.get() : nullptr;
  if (!mesh || mesh->indices.size() < 3) return false;
  const Mat4& toWorld = renderer->transform().localToWorldMatrix();
  // An index past the vertex array gives the world origin instead of reading out of bounds.
  auto corner = [&](size_t i) {
    const uint32_t index = mesh->indices[i];
    return index < mesh->vertices.size() ? Vec3(toWorld * Vec4(mesh->vertices[index], 1)) : Vec3(0);
  };
  // A triangle by its share of the surface, then a point spread evenly over it.
  std::vector<float> areas;
  // Running sums of cross product lengths, each twice a triangle's area; the factor cancels
  // because the pick is scaled by the same total. Areas 1 and 3 give sums 2 and 8, so a pick of 5
  // lands on the second triangle.
  float total = 0;
  for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
    total += glm::length(glm::cross(corner(t + 1) - corner(t), corner(t + 2) - corner(t)));
    areas.push_back(total);
  }
  // Written as a negation so that a NaN total is refused too.
  if (!(total > 0)) return false;
  std::uniform_real_distribution<float> unit(0, 1);
  const float pick = unit(random_) * total;
  const size_t t = 3 * static_cast<size_t>(std::lower_bound(areas.begin(), areas.end(), pick) - areas.begin());
  const Vec3 a = corner(t), b = corner(t + 1), c = corner(t + 2);
  float u = unit(random_), v = unit(random_);
  // Folds the far half of the parallelogram back onto the triangle: u 0.8, v 0.6 become 0.2, 0.4.
  if (u + v > 1) u = 1 - u, v = 1 - v;
  position = a + u * (b - a) + v * (c - a);
  const Vec3 normal = glm::cross(b - a, c - a);
  direction = glm::length(normal) > 0 ? glm::normalize(normal) : vec3::up;
  return true;
}

void ParticleSystem::Emit(int count) {
  const float life = std::max(startLifetime, 1e-3f);
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Vec3 position, direction;
    if (shape.shapeType != ShapeType::MeshRenderer || !PointOnMesh(position, direction)) {
      position = transform().position();
      direction = RandomDirection();
    }
    particles_.push_back({position, direction * startSpeed, life, life, startSize});
  }
}

int ParticleSystem::GetParticles(std::vector<Particle>& buffer) const {
  const size_t count = std::min(buffer.size(), particles_.size());
  std::copy_n(particles_.begin(), count, buffer.begin());
  return static_cast<int>(count);
}

void ParticleSystem::SetParticles(const std::vector<Particle>& buffer, int count) {
  // A negative count becomes 0 before the unsigned conversion, which would otherwise make it huge.
  const size_t n = std::min(buffer.size(), static_cast<size_t>(std::max(count, 0)));
  particles_.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
  std::erase_if(particles_, [](const Particle& p) { return !(p.remainingLifetime > 0); });
}

void ParticleSystem::Update() {
  float dt = World::Get().time().deltaTime();
  for (Particle& p : particles_) {
    p.remainingLifetime -= dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return !(p.remainingLifetime > 0); });
  if (!playing_) return;
  // The fraction of a particle carries over between frames: at 10 per second and 0.016 s steps,
  // the seventh frame reaches 1.12, emits one and keeps 0.12.
  pending_ += emissionRate * dt;
  int due = static_cast<int>(pending_);
  pending_ -= static_cast<float>(due);
  Emit(due);
}

size_t ParticleSystem::BuildQuads(Vec3 cameraRight, Vec3 cameraUp, std::vector<DynamicVertex>& out) const {
  out.clear();
  for (const Particle& p : particles_) {
    const float age = p.startLifetime > 0 ? (p.startLifetime - p.remainingLifetime) / p.startLifetime : 1;
    Vec4 color = glm::mix(startColor, endColor, std::clamp(age, 0.0f, 1.0f));
    Vec3 r = cameraRight * (p.size * 0.5f), u = cameraUp * (p.size * 0.5f);
    DynamicVertex a{p.position - r - u, {0, 0}, color}, b{p.position + r - u, {1, 0}, color};
    DynamicVertex c{p.position + r + u, {1, 1}, color}, d{p.position - r + u, {0, 1}, color};
    // Both triangles run clockwise as the camera sees them, the front side in this engine's
    // meshes.
    for (const DynamicVertex& v : {a, d, c, a, c, b}) out.push_back(v);
  }
  return out.size();
}

}  // namespace pel
