#pragma once
// Threads that run jobs handed to them in order, until stopped; the jobs already handed over are
// run before Stop returns.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pel::http_server {

class HandlerPool {
 public:
  explicit HandlerPool(int threads);
  ~HandlerPool();

  /// Queues `job`; false (and nothing queued) once Stop has begun.
  bool Push(std::function<void()> job);
  /// Runs what is queued, then ends the threads.
  void Stop();

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace pel::http_server
