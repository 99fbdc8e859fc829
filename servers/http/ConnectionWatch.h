#pragma once
// The deadlines the HTTP library does not keep: a kept-alive connection's idle time, the head's
// and the body's deadlines (answered 408), and room made for a new connection by closing the one
// idle longest. It also keeps the count of request-body bytes all connections hold. One thread
// wakes at the next deadline; connections are ordered by it, so a pass touches only late ones.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "servers/http/ServerMessages.h"

namespace pel::http_server {

using Clock = std::chrono::steady_clock;

/// One connection as the watch sees it. The fields are the watch's; the front keeps its own
/// beside them.
struct WatchedConnection {
  enum class Phase { Waiting, Head, Body, Busy, Refused, Closing };
  int fd = -1;
  Phase phase = Phase::Waiting;
  bool scheduled = false;
  std::multimap<Clock::time_point, WatchedConnection*>::iterator slot;
};

class ConnectionWatch {
 public:
  /// `lateAnswer` gives the bytes sent to a client whose request missed its deadline.
  ConnectionWatch(const HttpFrontLimits& limits, std::string lateAnswer);
  ~ConnectionWatch();

  /// Starts a new connection waiting for its first request; closes the longest idle one when there
  /// are more than the limit allows.
  void Add(WatchedConnection& connection);
  void Remove(WatchedConnection& connection);
  /// Moves a connection into `phase` with that phase's deadline; false when it missed an earlier
  /// one and is being closed.
  bool Enter(WatchedConnection& connection, WatchedConnection::Phase phase);
  /// Sends `answer` beside the library, ends the sending side and closes the connection a moment
  /// later, when the client has had time to read it.
  void Refuse(WatchedConnection& connection, const std::string& answer);
  /// Takes `bytes` from what request bodies may hold together; false when they would exceed it.
  bool HoldBody(size_t bytes);
  void ReleaseBody(size_t bytes);
  /// Ends the thread; deadlines are no longer kept.
  void Stop();

 private:
  void Watch();
  void Schedule(WatchedConnection& connection, Clock::time_point deadline);
  void Unschedule(WatchedConnection& connection);
  void Expire(WatchedConnection& connection);
  void Answer(WatchedConnection& connection, const std::string& answer);
  void EvictIdle();

  const HttpFrontLimits& limits_;
  const std::string lateAnswer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::multimap<Clock::time_point, WatchedConnection*> deadlines_;
  /// When the thread wakes at the latest; it need not be woken for a deadline after that.
  Clock::time_point wakeAt_ = Clock::time_point::max();
  size_t open_ = 0;
  size_t heldBodyBytes_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pel::http_server
