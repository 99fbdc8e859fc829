/*
 * Stores each session as one Redis key that expires after the idle time, so Redis itself drops
 * idle sessions and several server processes can share them. Every operation goes through Command,
 * which takes a pooled connection or opens one and returns it to the pool only once a reply has
 * arrived. A Reply without content means the store could not be used, and callers turn that into
 * Unavailable. The mutex guards only the pool, so commands from different threads run side by side
 * on their own connections.
 */
#include "servers/positioning/RedisSessionStore.h"

#include <hiredis/hiredis.h>

#include <charconv>

#include "engine/core/Debug.h"

namespace pel::vps_server {
namespace {

// List finds sessions by this prefix and cuts it off again to get the id.
const std::string kKeyPrefix = "pelorin-vps:session:";
// A replica waits this long on Redis before it answers 503.
constexpr timeval kRedisTimeout{0, 500000};

// Map 7 and phone type "A" give "7", a newline and "A". The number comes first because it cannot
// contain a newline, while the phone type may.
std::string ValueOf(const Session& session) { return std::to_string(session.mapId) + "\n" + session.phoneType; }

std::optional<Session> SessionOf(const std::string& id, const std::string& value) {
  const size_t newline = value.find('\n');
  if (newline == std::string::npos) return std::nullopt;
  Session session{id, 0, value.substr(newline + 1)};
  auto [end, error] = std::from_chars(value.data(), value.data() + newline, session.mapId);
  // The number must reach right up to the newline: "12x" parses as 12 but stops early, and is
  // refused.
  if (error != std::errc() || end != value.data() + newline) return std::nullopt;
  return session;
}

}  // namespace

std::optional<RedisAddress> ParseRedisUrl(const std::string& url, std::string& error) {
  const std::string scheme = "redis://";
  // Searching backwards from position 0 can match only at the start, so this is a prefix test;
  // another scheme leaves `rest` empty and fails below.
  std::string rest = url.rfind(scheme, 0) == 0 ? url.substr(scheme.size()) : "";
  RedisAddress address;
  const size_t colon = rest.rfind(':');
  if (colon != std::string::npos) {
    const std::string port = rest.substr(colon + 1);
    auto [end, failed] = std::from_chars(port.data(), port.data() + port.size(), address.port);
    // The whole text after the colon must be a number from 1 to 65535, so "6379/0" and "70000"
    // both fail. Clearing `rest` also empties the host and leads to the error below.
    if (port.empty() || failed != std::errc() || end != port.data() + port.size() || address.port < 1 ||
        address.port > 65535) {
      rest.clear();
    }
    address.host = rest.substr(0, colon);
  } else {
    address.host = rest;
  }
  if (rest.empty() || address.host.empty() || address.host.find('/') != std::string::npos) {
    error = "--sessions takes redis://HOST:PORT, not \"" + url + "\"";
    return std::nullopt;
  }
  return address;
}

struct RedisSessionStore::Connection {
  redisContext* context = nullptr;
  ~Connection() {
    if (context) redisFree(context);
  }
};

/// A reply, freed with it; `ok` false when there was none.
struct RedisSessionStore::Reply {
  // nil() and text() dereference the reply, so ok() has to be checked before either.
  std::unique_ptr<redisReply, void (*)(void*)> reply{nullptr, freeReplyObject};
  bool ok() const { return reply != nullptr; }
  bool nil() const { return reply->type == REDIS_REPLY_NIL; }
  std::string text() const { return reply->str ? std::string(reply->str, reply->len) : std::string(); }
};

RedisSessionStore::RedisSessionStore(RedisAddress address, std::chrono::seconds idle)
    : address_(std::move(address)),
      idle_(idle),
      url_("redis://" + address_.host + ":" + std::to_string(address_.port)) {}

RedisSessionStore::~RedisSessionStore() = default;

void RedisSessionStore::Reachable(bool reachable, const std::string& why) {
  // The exchange returns the previous state, so only the call that flips it logs, however many
  // threads fail at once.
  if (reachable_.exchange(reachable) == reachable) return;
  if (reachable) {
    Debug::Log("vps: the session store " + url_ + " answers again");
  } else {
    Debug::LogError("vps: the session store " + url_ + " cannot be used (" + why +
                    "); calls that need a session are answered 503 until it answers");
  }
}

std::unique_ptr<RedisSessionStore::Connection> RedisSessionStore::Take() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!idleConnections_.empty()) {
      std::unique_ptr<Connection> connection = std::move(idleConnections_.back());
      idleConnections_.pop_back();
      return connection;
    }
  }
  // Connecting happens outside the lock, so a slow Redis does not hold up threads that could take
  // or give back a connection.
  auto connection = std::make_unique<Connection>();
  connection->context = redisConnectWithTimeout(address_.host.c_str(), address_.port, kRedisTimeout);
  // A context that failed to connect is returned as it is; Command checks for it and reports the
  // reason.
  if (connection->context && !connection->context->err) redisSetTimeout(connection->context, kRedisTimeout);
  return connection;
}

void RedisSessionStore::Give(std::unique_ptr<Connection> connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  idleConnections_.push_back(std::move(connection));
}

RedisSessionStore::Reply RedisSessionStore::Command(const std::vector<std::string>& args) {
  std::unique_ptr<Connection> connection = Take();
  Reply reply;
  if (!connection->context || connection->context->err) {
    Reachable(false, connection->context ? connection->context->errstr : "no connection");
    return reply;
  }
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  // Lengths are passed along with the pointers, so a phone type with spaces or zero bytes stays a
  // single argument. The pointers refer into `args`, which outlives the call.
  for (const std::string& arg : args) {
    argv.push_back(arg.data());
    lengths.push_back(arg.size());
  }
  reply.reply.reset(static_cast<redisReply*>(
      redisCommandArgv(connection->context, static_cast<int>(args.size()), argv.data(), lengths.data())));
  if (!reply.ok()) {
    // The connection is in an unknown state after a failure: it is dropped, the next call connects.
    Reachable(false, connection->context->errstr);
    return reply;
  }
  // An error reply is still a complete reply, so the connection is in step and can be reused
  // before the reply's type is looked at.
  Give(std::move(connection));
  if (reply.reply->type == REDIS_REPLY_ERROR) {
    Reachable(false, reply.text());
    // Emptied so that callers handle a refused command like an unreachable store.
    reply.reply.reset();
    return reply;
  }
  Reachable(true, "");
  return reply;
}

StoreResult<Session> RedisSessionStore::Open(int64_t mapId, const std::string& phoneType) {
  Session session{NewSessionId(), mapId, phoneType};
  if (session.id.empty()) return {StoreOutcome::Unavailable, {}};
  // PX takes milliseconds: an idle time of 300 s is sent as "300000".
  const std::string idleMs = std::to_string(std::chrono::milliseconds(idle_).count());
  Reply reply = Command({"SET", kKeyPrefix + session.id, ValueOf(session), "PX", idleMs, "NX"});
  // NX never meets another session's id of 128 random bits; a nil would mean it did.
  if (!reply.ok() || reply.nil()) return {StoreOutcome::Unavailable, {}};
  return {StoreOutcome::Done, session};
}

StoreResult<Session> RedisSessionStore::Use(const std::string& id) {
  const std::string idleMs = std::to_string(std::chrono::milliseconds(idle_).count());
  // GETEX reads the value and restarts its expiry in one step, so the key cannot expire between
  // the two.
  Reply reply = Command({"GETEX", kKeyPrefix + id, "PX", idleMs});
  if (!reply.ok()) return {StoreOutcome::Unavailable, {}};
  // A value that SessionOf cannot read counts as Missing, like an absent key.
  std::optional<Session> session = reply.nil() ? std::nullopt : SessionOf(id, reply.text());
  if (!session) return {StoreOutcome::Missing, {}};
  return {StoreOutcome::Done, *session};
}

StoreOutcome RedisSessionStore::Close(const std::string& id) {
  Reply reply = Command({"DEL", kKeyPrefix + id});
  if (!reply.ok()) return StoreOutcome::Unavailable;
  // DEL replies with the number of keys removed, so 0 means the session had already expired or
  // never existed.
  return reply.reply->integer > 0 ? StoreOutcome::Done : StoreOutcome::Missing;
}

StoreResult<std::vector<Session>> RedisSessionStore::List() {
  StoreResult<std::vector<Session>> result;
  std::string cursor = "0";
  // SCAN starts at cursor "0" and reports "0" again when it is through, so the test comes after
  // the first page. A page may be empty while the cursor still goes on.
  do {
    Reply page = Command({"SCAN", cursor, "MATCH", kKeyPrefix + "*", "COUNT", "1000"});
    if (!page.ok() || page.reply->type != REDIS_REPLY_ARRAY || page.reply->elements != 2) {
      return {StoreOutcome::Unavailable, {}};
    }
    const redisReply* next = page.reply->element[0];
    const redisReply* keys = page.reply->element[1];
    cursor.assign(next->str, next->len);
    for (size_t i = 0; i < keys->elements; ++i) {
      const std::string id = std::string(keys->element[i]->str, keys->element[i]->len).substr(kKeyPrefix.size());
      // A plain GET leaves the expiry alone, so listing keeps no session alive.
      Reply value = Command({"GET", kKeyPrefix + id});
      // A failure part way discards the sessions gathered so far rather than passing off a partial
      // list as complete.
      if (!value.ok()) return {StoreOutcome::Unavailable, {}};
      // A key can expire between SCAN and GET; its nil reply is skipped.
      if (std::optional<Session> session = value.nil() ? std::nullopt : SessionOf(id, value.text())) {
        result.value.push_back(*session);
      }
    }
  } while (cursor != "0");
  return result;
}

}  // namespace pel::vps_server
