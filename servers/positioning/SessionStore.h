#pragma once
// The open positioning sessions; safe from every request thread. Idle sessions close.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pel::vps_server {

struct Session {
  std::string id;
  /// The map the session positions on ("map_id", else "poi_id" of the request; 0 when neither).
  int64_t mapId = 0;
  std::string phoneType;
};

class SessionStore {
 public:
  using Clock = std::chrono::steady_clock;
  explicit SessionStore(std::chrono::seconds idleLimit) : idleLimit_(idleLimit) {}

  /// A new session with a fresh random id.
  Session Open(int64_t mapId, const std::string& phoneType);
  /// The session, marked as used now; nullopt when unknown or idle past the limit.
  std::optional<Session> Use(const std::string& id);
  /// False when there was no such open session.
  bool Close(const std::string& id);
  std::vector<Session> List();

 private:
  struct Entry {
    Session session;
    Clock::time_point lastUse;
  };
  void DropIdle(Clock::time_point now);

  std::chrono::seconds idleLimit_;
  std::mutex mutex_;
  std::map<std::string, Entry> sessions_;
};

}  // namespace pel::vps_server
