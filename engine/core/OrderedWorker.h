#pragma once
// One thread that runs the tasks handed to it one after the other, in the order they came: slow
// output (encoding and writing pictures, video frames) off the frame loop, still in order.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace pel {

class OrderedWorker {
 public:
  OrderedWorker();
  /// Runs what is queued, then ends the thread.
  ~OrderedWorker();
  OrderedWorker(const OrderedWorker&) = delete;
  OrderedWorker& operator=(const OrderedWorker&) = delete;

  /// Queues `task`; it runs on the worker after every task posted before it.
  void Post(std::function<void()> task);
  /// Returns once every task posted so far has run.
  void Wait();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pel
