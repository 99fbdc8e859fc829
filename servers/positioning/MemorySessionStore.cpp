/*
 * Holds sessions in a hash map and their ids in a list ordered by last use, each map entry keeping
 * an iterator to its list node. Every public call takes the mutex and first drops expired
 * sessions, so no timer is needed. The map and the list must hold the same ids at all times.
 */
#include "servers/positioning/MemorySessionStore.h"

#include "engine/core/Debug.h"

namespace pel::vps_server {

void MemorySessionStore::Erase(std::unordered_map<std::string, Entry>::iterator entry) {
  // The list node goes first, because its iterator is stored in the entry that the next line
  // destroys.
  byUse_.erase(entry->second.place);
  sessions_.erase(entry);
}

void MemorySessionStore::DropIdle(Clock::time_point now) {
  while (!byUse_.empty()) {
    auto oldest = sessions_.find(byUse_.front());
    // The list is in order of last use, so the first session still within the limit ends the
    // search. One idle for exactly the limit stays.
    if (now - oldest->second.lastUse <= limits_.idle) return;
    Erase(oldest);
  }
}

StoreResult<Session> MemorySessionStore::Open(int64_t mapId, const std::string& phoneType) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Clock::time_point now = Clock::now();
  DropIdle(now);
  if (sessions_.size() >= limits_.maxSessions) {
    auto oldest = byUse_.empty() ? sessions_.end() : sessions_.find(byUse_.front());
    // With an evictableIdle of 10 s, a front session used 4 s ago means Full, while one used 10 s
    // ago is closed to make room.
    if (oldest == sessions_.end() || now - oldest->second.lastUse < limits_.evictableIdle) {
      return {StoreOutcome::Full, {}};
    }
    Debug::Log("vps: " + std::to_string(sessions_.size()) + " sessions open; the least recently used one closes");
    Erase(oldest);
  }
  Session session{NewSessionId(), mapId, phoneType};
  if (session.id.empty()) return {StoreOutcome::Unavailable, {}};
  byUse_.push_back(session.id);
  sessions_[session.id] = {session, now, std::prev(byUse_.end())};
  return {StoreOutcome::Done, session};
}

StoreResult<Session> MemorySessionStore::Use(const std::string& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Clock::time_point now = Clock::now();
  DropIdle(now);
  auto found = sessions_.find(id);
  if (found == sessions_.end()) return {StoreOutcome::Missing, {}};
  found->second.lastUse = now;
  // Splicing moves the node without invalidating iterators, so the entry's place stays correct.
  byUse_.splice(byUse_.end(), byUse_, found->second.place);
  return {StoreOutcome::Done, found->second.session};
}

StoreOutcome MemorySessionStore::Close(const std::string& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  DropIdle(Clock::now());
  auto found = sessions_.find(id);
  if (found == sessions_.end()) return StoreOutcome::Missing;
  Erase(found);
  return StoreOutcome::Done;
}

StoreResult<std::vector<Session>> MemorySessionStore::List() {
  std::lock_guard<std::mutex> lock(mutex_);
  DropIdle(Clock::now());
  StoreResult<std::vector<Session>> result;
  // Listing leaves last use untouched, so it keeps no session alive.
  for (const std::string& id : byUse_) result.value.push_back(sessions_.at(id).session);
  return result;
}

}  // namespace pel::vps_server
