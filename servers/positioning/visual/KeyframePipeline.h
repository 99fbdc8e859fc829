#pragma once
// Frames into a map builder with their features extracted on worker threads while the next
// frames are read or rendered, added in the order they came, so the map is the same whatever
// the threads do.
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "servers/positioning/visual/MapBuilder.h"

namespace pel::vps_server {

class KeyframePipeline {
 public:
  /// Adds to `builder` with `workers` threads (at least one).
  KeyframePipeline(MapBuilder& builder, FeatureParameters parameters, int workers);
  /// Waits for every frame pushed.
  ~KeyframePipeline();
  KeyframePipeline(const KeyframePipeline&) = delete;
  KeyframePipeline& operator=(const KeyframePipeline&) = delete;

  /// Queues a frame; waits while a few are already waiting.
  void Push(ScanFrame&& frame);
  /// Waits until every frame pushed is in the builder.
  void Finish();

 private:
  void Work();

  MapBuilder& builder_;
  FeatureParameters parameters_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<size_t, ScanFrame>> waiting_;
  std::map<size_t, KeyframeFeatures> done_;
  size_t pushed_ = 0;
  size_t added_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace pel::vps_server
