/*
 * Worker threads share one locked queue: Push adds a job and wakes one thread, and Work takes jobs
 * from the front until the pool is stopping and the queue is empty.
 */
#include "servers/http/HandlerPool.h"

namespace pel::http_server {

HandlerPool::HandlerPool(int threads) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

HandlerPool::~HandlerPool() { Stop(); }

bool HandlerPool::Push(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
  return true;
}

void HandlerPool::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void HandlerPool::Work() {
  for (;;) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    // Empty here means stopping, so jobs queued before Stop still run.
    if (jobs_.empty()) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    // Unlocked first, so that other threads can push and take jobs while this one runs.
    lock.unlock();
    job();
  }
}

}  // namespace pel::http_server
