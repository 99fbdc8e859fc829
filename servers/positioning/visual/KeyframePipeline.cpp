#include "servers/positioning/visual/KeyframePipeline.h"

#include <algorithm>

namespace pel::vps_server {
namespace {

/// Frames (a few megabytes each with their depth) that may wait for a worker.
constexpr size_t kWaiting = 8;

}  // namespace

KeyframePipeline::KeyframePipeline(MapBuilder& builder, FeatureParameters parameters, int workers)
    : builder_(builder), parameters_(parameters) {
  for (int i = 0; i < std::max(workers, 1); ++i) workers_.emplace_back([this] { Work(); });
}

KeyframePipeline::~KeyframePipeline() {
  Finish();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void KeyframePipeline::Push(ScanFrame&& frame) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return waiting_.size() < kWaiting; });
  waiting_.emplace_back(pushed_++, std::move(frame));
  changed_.notify_all();
}

void KeyframePipeline::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return added_ == pushed_; });
}

void KeyframePipeline::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    auto [index, frame] = std::move(waiting_.front());
    waiting_.pop_front();
    changed_.notify_all();
    lock.unlock();
    KeyframeFeatures features = ExtractKeyframe(frame, parameters_);
    lock.lock();
    done_.emplace(index, std::move(features));
    // Whoever finds the next frame in order adds it (the builder sees one thread at a time).
    for (auto next = done_.find(added_); next != done_.end(); next = done_.find(added_)) {
      builder_.Add(next->second);
      done_.erase(next);
      ++added_;
    }
    changed_.notify_all();
  }
}

}  // namespace pel::vps_server
