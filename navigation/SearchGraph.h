#pragma once
// The adjacency of one route request: node -> list of nodes, enumerated in insertion order. A
// list is either owned by the graph or the node's own `neighbours` (the same list object).
#include <deque>
#include <unordered_map>
#include <vector>

#include "navigation/Node.h"

namespace pel {

class SearchGraph {
 public:
  /// Stores a new list of the graph's own under `node` and returns it.
  std::vector<Node*>& AddOwned(Node* node, std::vector<Node*> list);
  /// Stores `list` itself (not a copy) under `node`.
  void AddShared(Node* node, std::vector<Node*>& list);
  /// The list under `node`; null when `node` is no key.
  std::vector<Node*>* Find(const Node* node) const;
  const std::vector<Node*>& keys() const { return keys_; }

 private:
  std::vector<Node*> keys_;
  std::unordered_map<const Node*, std::vector<Node*>*> lists_;
  std::deque<std::vector<Node*>> owned_;
};

}  // namespace pel
