#pragma once
// The test floor: two 10 m rooms, 2 m apart, joined by a 2 m doorway, a 3 m pillar standing in
// the east room and an island 7 m south that no one can reach. Engine coordinates (x mirrored
// from the glTF model it is loaded from):
//
//        z=+5 +----------+       +----------+
//             |          | door  |          |
//        z=+4 |          +-------+          |
//        z=+2 |          +-------+  [##]    |   pillar x 4.5..7.5, z -1.5..1.5
//             |   west   |       |   east   |
//        z=-5 +----------+       +----------+
//            x=-11     x=-1     x=1        x=11          island x -2..2, z -14..-10
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "apps/bundle/GlbBuilder.h"
#include "engine/assets/GltfModel.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"

namespace pel::test {

struct FloorRect {
  float minX, maxX, minZ, maxZ;
  bool Contains(float x, float z, float margin) const {
    return x >= minX - margin && x <= maxX + margin && z >= minZ - margin && z <= maxZ + margin;
  }
};

inline constexpr FloorRect kWalkable[] = {{-11, -1, -5, 5}, {1, 11, -5, 5}, {-1, 1, 2, 4}, {-2, 2, -14, -10}};
inline constexpr FloorRect kPillar{4.5f, 7.5f, -1.5f, 1.5f};

/// Whether (x, z) is on the floor and not inside the pillar.
inline bool OnFloor(Vec3 p) {
  bool on = false;
  for (const FloorRect& r : kWalkable) on |= r.Contains(p.x, p.z, 0.01f);
  return on && !kPillar.Contains(p.x, p.z, -0.01f);
}

/// Every point along the route, every 5 cm, stands on the floor.
inline void ExpectRouteOnFloor(const std::vector<Vec3>& corners) {
  for (size_t i = 1; i < corners.size(); ++i) {
    int steps = static_cast<int>(glm::distance(corners[i - 1], corners[i]) / 0.05f) + 1;
    for (int s = 0; s <= steps; ++s) {
      Vec3 p = glm::mix(corners[i - 1], corners[i], static_cast<float>(s) / static_cast<float>(steps));
      EXPECT_TRUE(OnFloor(p)) << "leg " << i << " leaves the floor at " << p.x << ", " << p.z;
    }
  }
}

/// The floor as the content loader makes it; returns its instantiated "Planes" object.
inline GameObject* MakeTwoRoomFloor() {
  content::GlbBuilder b;
  int ground = b.AddNode("Ground");
  int planes = b.AddNode("Planes", ground);
  struct Part {
    const char* name;
    float x, y, z, sizeX, sizeY, sizeZ;
  };
  for (const Part& p : {Part{"RoomWest", -6, 0, 0, 10, 0, 10}, Part{"RoomEast", 6, 0, 0, 10, 0, 10},
                        Part{"Doorway", 0, 0, 3, 2, 0, 2}, Part{"Island", 0, 0, -12, 4, 0, 4},
                        Part{"Pillar", 6, 1.5f, 0, 3, 3, 3}}) {
    int node = b.AddNode(p.name, planes);
    b.SetTranslation(node, -p.x, p.y, p.z);  // glTF's x is the engine's -x
    if (p.sizeY > 0) {
      b.AddBox(node, p.sizeX, p.sizeY, p.sizeZ);
    } else {
      b.AddPlane(node, p.sizeX, p.sizeZ);
    }
  }
  std::string error;
  auto model = LoadModelTemplate(b.Write(), "Ground", [](const std::string&, std::string&) { return false; }, &error);
  EXPECT_TRUE(model) << error;
  if (!model) return nullptr;
  GameObject* floor = GameObject::Instantiate(*model);
  return floor->transform().Find("Planes")->gameObject();
}

/// A flat square facing up, as a world-space source.
inline NavMeshSource Plane(Vec3 center, float sizeX, float sizeZ) {
  float x = sizeX / 2, z = sizeZ / 2;
  return NavMeshSource{{center + Vec3(-x, 0, -z), center + Vec3(-x, 0, z), center + Vec3(x, 0, z), center + Vec3(x, 0, -z)},
                       {0, 1, 2, 0, 2, 3}};
}

}  // namespace pel::test
