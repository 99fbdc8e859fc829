#pragma once
// Where the open positioning sessions live; safe from every request thread. Sessions idle past
// the limit close.
#include <cstdint>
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

/// What a store call came to; each maps onto one HTTP status of the calls that use it.
enum class StoreOutcome {
  Done,
  /// No such open session (404).
  Missing,
  /// The store holds as many sessions as it may and none can go (503).
  Full,
  /// The store cannot be reached (503).
  Unavailable,
};

template <class T>
struct StoreResult {
  StoreOutcome outcome = StoreOutcome::Done;
  T value{};
};

class SessionStore {
 public:
  virtual ~SessionStore() = default;
  /// A new session with a fresh unguessable id.
  virtual StoreResult<Session> Open(int64_t mapId, const std::string& phoneType) = 0;
  /// The session, its idle time restarted.
  virtual StoreResult<Session> Use(const std::string& id) = 0;
  virtual StoreOutcome Close(const std::string& id) = 0;
  /// Every open session (a debugging aid; it may take long on a large store).
  virtual StoreResult<std::vector<Session>> List() = 0;
};

/// 32 lower-case hexadecimal digits: 128 bits from the system's cryptographic source; empty when
/// that source fails.
std::string NewSessionId();

}  // namespace pel::vps_server
