/*
 * Collects lines of standard input on a thread of its own and treats SIGINT and SIGTERM as the end
 * of input. TakeSignals belongs before the constructor and before other threads start: signalfd
 * reports only blocked signals, and new threads inherit the mask. Read feeds Take and End, which
 * queue lines under the mutex and wake Next and Wait.
 */
#include "apps/host/HostInput.h"

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace pel::host {
namespace {

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void HostInput::TakeSignals() {
  const sigset_t set = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

HostInput::HostInput(size_t maxLineBytes) : maxLineBytes_(maxLineBytes) {
  const sigset_t set = EndingSignals();
  signals_ = signalfd(-1, &set, SFD_CLOEXEC);
  thread_ = std::thread([this] { Read(); });
}

HostInput::~HostInput() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  // The thread notices closing_ within about 100 ms. The descriptor is closed only after the join,
  // since poll may still be using it.
  thread_.join();
  if (signals_ >= 0) ::close(signals_);
}

// Polled with a short time-out, so that closing never waits on a read that may not come.
void HostInput::Read() {
  char buffer[64 << 10];
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (closing_ || ended_) return;
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals_, POLLIN, 0}};
    const int ready = ::poll(fds, signals_ >= 0 ? 2 : 1, 100);
    if (ready < 0 && errno != EINTR) return End(false);
    if (ready <= 0) continue;
    // Tested before the input, so pending text cannot delay a signal. Without a signalfd this
    // entry is not polled and its revents stays 0.
    if (fds[1].revents & POLLIN) return End(true);
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return End(false);
    Take(buffer, static_cast<size_t>(count));
  }
}

void HostInput::Take(const char* bytes, size_t count) {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] == '\n') {
      lines_.push_back(std::move(partial_));
      partial_ = Line{};
    } else if (partial_.text.size() < maxLineBytes_) {
      partial_.text.push_back(bytes[i]);
    } else {
      // Excess bytes are dropped up to the newline: with a limit of 4, "abcdef" becomes "abcd"
      // marked too long.
      partial_.tooLong = true;
    }
  }
  changed_.notify_all();
}

// A signal drops what has not been handled yet; the end of input still hands over its last line.
void HostInput::End(bool signalled) {
  std::lock_guard lock(mutex_);
  if (signalled) {
    lines_.clear();
  } else if (!partial_.text.empty() || partial_.tooLong) {
    lines_.push_back(std::move(partial_));
  }
  ended_ = true;
  changed_.notify_all();
}

bool HostInput::Next(std::string& line, bool& tooLong) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return ended_ || !lines_.empty(); });
  // Lines queued before the end are still handed out; false means ended and empty.
  if (lines_.empty()) return false;
  line = std::move(lines_.front().text);
  tooLong = lines_.front().tooLong;
  lines_.pop_front();
  return true;
}

void HostInput::Wait(double seconds) {
  std::unique_lock lock(mutex_);
  // A new line does not cut the wait short; only an end with nothing left to handle does.
  changed_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return ended_ && lines_.empty(); });
}

}  // namespace pel::host
