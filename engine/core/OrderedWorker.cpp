/*
 * Runs queued tasks on one thread, sharing the queue and flags under one mutex and one condition
 * variable for both new work and completion.
 */
#include "engine/core/OrderedWorker.h"

#include "engine/core/Guarded.h"

namespace pel {

OrderedWorker::OrderedWorker() : thread_([this] { Run(); }) {}

OrderedWorker::~OrderedWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void OrderedWorker::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  changed_.notify_all();
}

void OrderedWorker::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

void OrderedWorker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !tasks_.empty() || stopping_; });
    // Stopping ends the loop only once the queue is empty.
    if (tasks_.empty()) return;
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    busy_ = true;
    // Unlocked while the task runs, so it can call Post itself; busy_ keeps Wait blocked
    // meanwhile.
    lock.unlock();
    Guarded("worker task", task);
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace pel
