#pragma once
// A node of a route search over the waypoint graph, made afresh for every request.
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace pel {

class Node {
 public:
  Node() = default;
  explicit Node(Vec3 at) : position(at) {}
  Node(Vec3 at, std::vector<Node*> ready) : position(at), neighbours(std::move(ready)) {}

  Vec3 position{0, 0, 0};
  std::vector<Node*> neighbours;
  std::string nodeName;
  float HCost = 0;
  float GCost = 0;
  float Cost = 0;
  Node* Parent = nullptr;

  float FCost() const { return GCost + HCost; }
};

}  // namespace pel
