#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace pel {

/// Tasks posted from any thread, run in order on the main loop at the end of a frame.
class MainThreadQueue {
 public:
  void Post(std::function<void()> task);
  /// Runs the tasks posted before this call; tasks they post wait for the next drain.
  void Drain();
  bool Empty() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;
};

}  // namespace pel
