#include "servers/http/ConnectionWatch.h"

#include <sys/socket.h>

namespace pel::http_server {
namespace {

// After a late answer the client may still be sending: reading on a little keeps the kernel from
// resetting the connection before the client has read the answer.
constexpr auto kLinger = std::chrono::milliseconds(1000);

}  // namespace

ConnectionWatch::ConnectionWatch(const HttpFrontLimits& limits, std::string lateAnswer)
    : limits_(limits), lateAnswer_(std::move(lateAnswer)), thread_([this] { Watch(); }) {}

ConnectionWatch::~ConnectionWatch() { Stop(); }

void ConnectionWatch::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ConnectionWatch::Add(WatchedConnection& connection) {
  std::lock_guard lock(mutex_);
  ++open_;
  connection.phase = WatchedConnection::Phase::Waiting;
  Schedule(connection, Clock::now() + limits_.idleTimeout);
  if (open_ > static_cast<size_t>(limits_.maxConnections)) EvictIdle();
}

void ConnectionWatch::Remove(WatchedConnection& connection) {
  std::lock_guard lock(mutex_);
  Unschedule(connection);
  if (connection.phase != WatchedConnection::Phase::Closing) --open_;
  connection.phase = WatchedConnection::Phase::Closing;
}

bool ConnectionWatch::Enter(WatchedConnection& connection, WatchedConnection::Phase phase) {
  using Phase = WatchedConnection::Phase;
  std::lock_guard lock(mutex_);
  if (connection.phase == Phase::Refused || connection.phase == Phase::Closing) return false;
  connection.phase = phase;
  Unschedule(connection);
  const auto now = Clock::now();
  if (phase == Phase::Waiting) Schedule(connection, now + limits_.idleTimeout);
  if (phase == Phase::Head) Schedule(connection, now + limits_.headTimeout);
  if (phase == Phase::Body) Schedule(connection, now + limits_.bodyTimeout);
  return true;
}

bool ConnectionWatch::HoldBody(size_t bytes) {
  std::lock_guard lock(mutex_);
  if (heldBodyBytes_ + bytes > limits_.maxHeldBodyBytes) return false;
  heldBodyBytes_ += bytes;
  return true;
}

void ConnectionWatch::ReleaseBody(size_t bytes) {
  std::lock_guard lock(mutex_);
  heldBodyBytes_ -= std::min(bytes, heldBodyBytes_);
}

void ConnectionWatch::Schedule(WatchedConnection& connection, Clock::time_point deadline) {
  connection.slot = deadlines_.emplace(deadline, &connection);
  connection.scheduled = true;
  // Every request's head deadline comes before the idle ones, but rarely before the one the
  // thread already wakes for: waking it only then spares a wake-up per request.
  if (deadline < wakeAt_) {
    wakeAt_ = deadline;
    changed_.notify_one();
  }
}

void ConnectionWatch::Unschedule(WatchedConnection& connection) {
  if (connection.scheduled) deadlines_.erase(connection.slot);
  connection.scheduled = false;
}

void ConnectionWatch::Watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const auto now = Clock::now();
    while (!deadlines_.empty() && deadlines_.begin()->first <= now) Expire(*deadlines_.begin()->second);
    wakeAt_ = deadlines_.empty() ? Clock::time_point::max() : deadlines_.begin()->first;
    if (deadlines_.empty()) {
      changed_.wait(lock);
    } else {
      changed_.wait_until(lock, wakeAt_);
    }
  }
}

// Shutting a socket down makes the library read its end and close the connection itself; the
// descriptor stays valid until the connection is removed, which waits for this lock.
void ConnectionWatch::Expire(WatchedConnection& connection) {
  using Phase = WatchedConnection::Phase;
  Unschedule(connection);
  if (connection.phase == Phase::Head || connection.phase == Phase::Body) return Answer(connection, lateAnswer_);
  ::shutdown(connection.fd, SHUT_RDWR);
  if (connection.phase != Phase::Closing) --open_;
  connection.phase = Phase::Closing;
}

void ConnectionWatch::Refuse(WatchedConnection& connection, const std::string& answer) {
  std::lock_guard lock(mutex_);
  if (connection.phase == WatchedConnection::Phase::Refused || connection.phase == WatchedConnection::Phase::Closing) {
    return;
  }
  Unschedule(connection);
  Answer(connection, answer);
}

void ConnectionWatch::Answer(WatchedConnection& connection, const std::string& answer) {
  [[maybe_unused]] ssize_t sent = ::send(connection.fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::shutdown(connection.fd, SHUT_WR);
  connection.phase = WatchedConnection::Phase::Refused;
  Schedule(connection, Clock::now() + kLinger);
}

// Deadlines of waiting connections are all their idle time from their last request, so the first
// waiting one in deadline order has idled longest.
void ConnectionWatch::EvictIdle() {
  for (auto& [deadline, connection] : deadlines_) {
    if (connection->phase == WatchedConnection::Phase::Waiting) return Expire(*connection);
  }
}

}  // namespace pel::http_server
