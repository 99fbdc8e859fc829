#pragma once
// A tree of binary descriptors, `levels` deep, with `branching` children under every node; its
// leaves are the words. A descriptor's word is found by going down the nearest node at each
// level, so finding it costs levels x branching distances; descriptors of one point seen from
// nearby places mostly fall under the same first-level node, which matching relies on.
#include <cstdint>
#include <span>
#include <vector>

namespace pel::vps_server {

class Vocabulary {
 public:
  /// Over `nodes` (kDescriptorBytes each, level by level from the top; the children of node i
  /// of a level are nodes branching x i to branching x i + branching - 1 of the next), which
  /// must outlive it.
  Vocabulary(std::span<const uint8_t> nodes, int branching, int levels);

  uint16_t Word(const uint8_t* descriptor) const;
  /// The first-level node a word lies under.
  int NodeOf(uint16_t word) const { return word / wordsPerNode_; }
  int branching() const { return branching_; }
  int wordCount() const { return wordsPerNode_ * branching_; }

  /// Nodes in every level of a tree of that shape.
  static size_t NodeCount(int branching, int levels);
  /// Nodes for a vocabulary learnt from `descriptors` (kDescriptorBytes each) by k-majority
  /// clustering, the same for the same input and seed.
  static std::vector<uint8_t> Train(std::span<const uint8_t> descriptors, int branching, int levels, uint32_t seed);

 private:
  std::span<const uint8_t> nodes_;
  int branching_;
  int levels_;
  int wordsPerNode_;
};

}  // namespace pel::vps_server
