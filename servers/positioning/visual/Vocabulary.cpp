/*
 * Learns a tree of binary descriptors and looks words up in it. Train works from the top level
 * down: it clusters each group of descriptors into `branching` centres, appends them to the node
 * array and splits the group among them for the next level. Word walks the same array by
 * arithmetic alone, so Train must keep every slot, even under a node that drew no descriptors.
 * Both choose by Nearest, so ties fall the same way in learning and lookup.
 */
#include "servers/positioning/visual/Vocabulary.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "servers/positioning/visual/Hamming.h"
#include "servers/positioning/visual/MapFile.h"

namespace pel::vps_server {
namespace {

// A xorshift generator. Its state must not be 0, which would give 0 for ever; the + 1 in Train
// starts seed 0 at state 1.
struct Generator {
  uint64_t state;
  uint64_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
};

int Nearest(const uint8_t* descriptor, const uint8_t* centres, int count) {
  int best = 0, bestDistance = std::numeric_limits<int>::max();
  for (int c = 0; c < count; ++c) {
    const int d = Hamming(descriptor, centres + static_cast<size_t>(c) * kDescriptorBytes);
    // Strictly less, so the lowest index wins a tie.
    if (d < bestDistance) bestDistance = d, best = c;
  }
  return best;
}

/// k-majority: seeded like k-means++ (each next centre drawn with weight the squared distance
/// to the nearest one so far), then each centre's bits set by majority of its members.
std::vector<uint8_t> Cluster(const std::vector<const uint8_t*>& members, int k, Generator& random) {
  std::vector<uint8_t> centres(static_cast<size_t>(k) * kDescriptorBytes, 0);
  // An empty group still yields k centres, all zero bits, which keeps the level at full width.
  if (members.empty()) return centres;
  std::vector<double> nearest(members.size(), std::numeric_limits<double>::max());
  const uint8_t* chosen = members[random.Next() % members.size()];
  for (int c = 0; c < k; ++c) {
    std::memcpy(centres.data() + static_cast<size_t>(c) * kDescriptorBytes, chosen, kDescriptorBytes);
    double total = 0;
    for (size_t i = 0; i < members.size(); ++i) {
      const double d = Hamming(members[i], chosen);
      nearest[i] = std::min(nearest[i], d * d);
      total += nearest[i];
    }
    // All members equal a centre already chosen, so no weight is left to draw by; the remaining
    // centres become repeats.
    if (total <= 0) {
      chosen = members[random.Next() % members.size()];
      continue;
    }
    // Walks the weights until the draw is used up: with weights 0, 4 and 12, a draw of 3 stops at
    // member 1 and a draw of 10 at member 2. The bound on i keeps rounding from running past the
    // end.
    double pick = static_cast<double>(random.Next() % 1000000007u) / 1000000007.0 * total;
    size_t i = 0;
    while (i + 1 < members.size() && (pick -= nearest[i]) > 0) ++i;
    chosen = members[i];
  }
  std::vector<int> assignment(members.size(), -1);
  for (int round = 0; round < 10; ++round) {
    bool moved = false;
    for (size_t i = 0; i < members.size(); ++i) {
      const int c = Nearest(members[i], centres.data(), k);
      moved |= c != assignment[i];
      assignment[i] = c;
    }
    if (!moved) break;
    std::vector<int> ones(static_cast<size_t>(k) * kDescriptorBytes * 8, 0), sizes(static_cast<size_t>(k), 0);
    for (size_t i = 0; i < members.size(); ++i) {
      int* bits = ones.data() + static_cast<size_t>(assignment[i]) * kDescriptorBytes * 8;
      ++sizes[static_cast<size_t>(assignment[i])];
      for (int b = 0; b < kDescriptorBytes * 8; ++b) bits[b] += (members[i][b / 8] >> (b % 8)) & 1;
    }
    for (int c = 0; c < k; ++c) {
      // A centre without members keeps its bits; a majority of none would wipe it to zero.
      if (sizes[static_cast<size_t>(c)] == 0) continue;
      uint8_t* centre = centres.data() + static_cast<size_t>(c) * kDescriptorBytes;
      std::memset(centre, 0, kDescriptorBytes);
      for (int b = 0; b < kDescriptorBytes * 8; ++b) {
        // A strict majority: of four members, three ones set the bit and two leave it clear.
        if (2 * ones[static_cast<size_t>(c) * kDescriptorBytes * 8 + static_cast<size_t>(b)] > sizes[static_cast<size_t>(c)]) {
          centre[b / 8] = static_cast<uint8_t>(centre[b / 8] | (1 << (b % 8)));
        }
      }
    }
  }
  return centres;
}

}  // namespace

Vocabulary::Vocabulary(std::span<const uint8_t> nodes, int branching, int levels)
    : nodes_(nodes), branching_(branching), levels_(levels), wordsPerNode_(1) {
  // Branching to the power levels - 1: with 10 and 3 it is 100, so word 357 lies under first-level
  // node 3.
  for (int l = 1; l < levels; ++l) wordsPerNode_ *= branching;
}

size_t Vocabulary::NodeCount(int branching, int levels) {
  size_t total = 0, width = 1;
  // The root is not stored: 10 branches and 3 levels make 10 + 100 + 1000 = 1110 nodes.
  for (int l = 0; l < levels; ++l) total += (width *= static_cast<size_t>(branching));
  return total;
}

uint16_t Vocabulary::Word(const uint8_t* descriptor) const {
  size_t levelStart = 0, width = static_cast<size_t>(branching_), node = 0;
  for (int l = 0; l < levels_; ++l) {
    // `node` counts within its level. With 10 branches, node 3 of the first level has its children
    // at 10 + 3 x 10 = 40 to 49; taking the sixth makes `node` 35, whose children start at 110 +
    // 350 = 460.
    const uint8_t* children = nodes_.data() + (levelStart + node * static_cast<size_t>(branching_)) * kDescriptorBytes;
    node = node * static_cast<size_t>(branching_) + static_cast<size_t>(Nearest(descriptor, children, branching_));
    levelStart += width;
    width *= static_cast<size_t>(branching_);
  }
  // The word must fit 16 bits, so a tree may have at most 65536 leaves.
  return static_cast<uint16_t>(node);
}

std::vector<uint8_t> Vocabulary::Train(std::span<const uint8_t> descriptors, int branching, int levels, uint32_t seed) {
  Generator random{seed * 0x9E3779B97F4A7C15ull + 1};
  std::vector<std::vector<const uint8_t*>> groups(1);
  // The groups point into `descriptors` without copying; a trailing part of a descriptor is
  // ignored.
  for (size_t at = 0; at + kDescriptorBytes <= descriptors.size(); at += kDescriptorBytes) groups[0].push_back(descriptors.data() + at);
  std::vector<uint8_t> nodes;
  for (int l = 0; l < levels; ++l) {
    std::vector<std::vector<const uint8_t*>> next;
    for (const auto& group : groups) {
      std::vector<uint8_t> centres = Cluster(group, branching, random);
      std::vector<std::vector<const uint8_t*>> members(static_cast<size_t>(branching));
      for (const uint8_t* d : group) members[static_cast<size_t>(Nearest(d, centres.data(), branching))].push_back(d);
      nodes.insert(nodes.end(), centres.begin(), centres.end());
      // Empty groups are passed on too: dropping one would shift all later children away from
      // where Word looks for them.
      for (auto& m : members) next.push_back(std::move(m));
    }
    groups = std::move(next);
  }
  return nodes;
}

}  // namespace pel::vps_server
