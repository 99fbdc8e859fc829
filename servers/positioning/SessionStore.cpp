/*
 * Holds the open sessions in a map guarded by one mutex. No timer runs: each public call first
 * removes the entries that have idled too long, so an expired session is not seen even if it was
 * still stored.
 */
#include "servers/positioning/SessionStore.h"

#include <random>

namespace pel::vps_server {
namespace {

std::string NewSessionId() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::string id;
  // Each draw supplies one hex digit from its low four bits, giving 32 digits. The generator is
  // per thread and needs no lock.
  for (int i = 0; i < 32; ++i) id += hex[random() & 15];
  return id;
}

}  // namespace

// The caller must hold mutex_. An entry idle for exactly the limit stays: with 60 s, one last used
// at 0 survives at 60 and goes after that.
void SessionStore::DropIdle(Clock::time_point now) {
  std::erase_if(sessions_, [&](const auto& entry) { return now - entry.second.lastUse > idleLimit_; });
}

Session SessionStore::Open(int64_t mapId, const std::string& phoneType) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Clock::time_point now = Clock::now();
  DropIdle(now);
  Session session{NewSessionId(), mapId, phoneType};
  sessions_[session.id] = {session, now};
  return session;
}

std::optional<Session> SessionStore::Use(const std::string& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Clock::time_point now = Clock::now();
  DropIdle(now);
  auto found = sessions_.find(id);
  if (found == sessions_.end()) return std::nullopt;
  found->second.lastUse = now;
  return found->second.session;
}

bool SessionStore::Close(const std::string& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  DropIdle(Clock::now());
  return sessions_.erase(id) > 0;
}

std::vector<Session> SessionStore::List() {
  std::lock_guard<std::mutex> lock(mutex_);
  DropIdle(Clock::now());
  std::vector<Session> list;
  for (const auto& [id, entry] : sessions_) list.push_back(entry.session);
  return list;
}

}  // namespace pel::vps_server
