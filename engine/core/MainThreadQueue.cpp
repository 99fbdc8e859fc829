/*
 * Hands tasks from posting threads to the thread that calls Drain, through one mutex-guarded list.
 */
#include "engine/core/MainThreadQueue.h"

#include <exception>

#include "engine/core/Debug.h"

namespace pel {

void MainThreadQueue::Post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

void MainThreadQueue::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(tasks_);
  }
  // Runs with the mutex released, so a task can call Post without deadlocking.
  for (auto& task : batch) {
    try {
      task();
    } catch (const std::exception& e) {
      Debug::LogException(std::string("main-thread task failed: ") + e.what());
    }
  }
}

bool MainThreadQueue::Empty() const {
  std::lock_guard lock(mutex_);
  return tasks_.empty();
}

}  // namespace pel
