#pragma once
// The sessions of one server process, in memory: found by id in constant time, the least
// recently used first in line when idle ones expire or room is needed.
#include <chrono>
#include <list>
#include <mutex>
#include <unordered_map>

#include "servers/positioning/SessionStore.h"

namespace pel::vps_server {

struct SessionLimits {
  std::chrono::seconds idle{300};
  /// Open sessions at most; past it the least recently used goes if idle for `evictableIdle`,
  /// else the new session is refused.
  size_t maxSessions = 10000;
  std::chrono::seconds evictableIdle{10};
};

class MemorySessionStore : public SessionStore {
 public:
  using Clock = std::chrono::steady_clock;
  explicit MemorySessionStore(SessionLimits limits) : limits_(limits) {}

  StoreResult<Session> Open(int64_t mapId, const std::string& phoneType) override;
  StoreResult<Session> Use(const std::string& id) override;
  StoreOutcome Close(const std::string& id) override;
  StoreResult<std::vector<Session>> List() override;

 private:
  struct Entry {
    Session session;
    Clock::time_point lastUse;
    std::list<std::string>::iterator place;
  };
  void DropIdle(Clock::time_point now);
  void Erase(std::unordered_map<std::string, Entry>::iterator entry);

  SessionLimits limits_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> sessions_;
  /// Session ids, least recently used first.
  std::list<std::string> byUse_;
};

}  // namespace pel::vps_server
