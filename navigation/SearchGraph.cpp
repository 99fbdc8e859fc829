/*
 * Maps each node to a list pointer while keeping the keys in first-insertion order.
 */
#include "navigation/SearchGraph.h"

namespace pel {

std::vector<Node*>& SearchGraph::AddOwned(Node* node, std::vector<Node*> list) {
  // A deque keeps its elements in place when it grows at the end, so pointers already in lists_
  // stay valid.
  std::vector<Node*>& kept = owned_.emplace_back(std::move(list));
  AddShared(node, kept);
  return kept;
}

void SearchGraph::AddShared(Node* node, std::vector<Node*>& list) {
  auto [at, added] = lists_.emplace(node, &list);
  if (added) {
    keys_.push_back(node);
  } else {
    // A repeated node gets the new list but keeps its place in keys_.
    at->second = &list;
  }
}

std::vector<Node*>* SearchGraph::Find(const Node* node) const {
  auto at = lists_.find(node);
  return at == lists_.end() ? nullptr : at->second;
}

}  // namespace pel
