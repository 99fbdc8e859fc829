#pragma once
// The sessions of every replica, in Redis: one key per session, expiring after the idle limit
// and refreshed on each use, so a session opened on one replica is used and closed on any other.
// While Redis cannot be reached every call answers Unavailable; a later call connects again.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "servers/positioning/SessionStore.h"

namespace pel::vps_server {

struct RedisAddress {
  std::string host;
  int port = 6379;
};

/// "redis://HOST:PORT" (the port may be left out); nullopt with `error` set otherwise.
std::optional<RedisAddress> ParseRedisUrl(const std::string& url, std::string& error);

class RedisSessionStore : public SessionStore {
 public:
  RedisSessionStore(RedisAddress address, std::chrono::seconds idle);
  ~RedisSessionStore() override;

  StoreResult<Session> Open(int64_t mapId, const std::string& phoneType) override;
  StoreResult<Session> Use(const std::string& id) override;
  StoreOutcome Close(const std::string& id) override;
  StoreResult<std::vector<Session>> List() override;

 private:
  struct Connection;
  struct Reply;
  /// One command on a pooled connection; an empty reply when the store cannot be reached or
  /// refuses it (one log line when that begins, one when it ends).
  Reply Command(const std::vector<std::string>& args);
  std::unique_ptr<Connection> Take();
  void Give(std::unique_ptr<Connection> connection);
  void Reachable(bool reachable, const std::string& why);

  RedisAddress address_;
  std::chrono::seconds idle_;
  std::string url_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idleConnections_;
  std::atomic<bool> reachable_{true};
};

}  // namespace pel::vps_server
