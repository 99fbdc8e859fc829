/*
 * Wires three HTTP listeners to the calls behind them and runs them as one server. A request
 * enters Listener::Answer, which looks its path up in tables filled by Route and passes the body
 * or query on to the session, frame or log calls; the listeners share one journal. Start has to
 * succeed before Run, because many handlers reach for objects that only Start makes. Run serves
 * the positioning port on the calling thread and the two others on threads of its own.
 */
#include "servers/positioning/VpsServer.h"

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "servers/http/HttpFront.h"
#include "servers/positioning/FrameCalls.h"
#include "servers/positioning/LogCollector.h"
#include "servers/positioning/MemorySessionStore.h"
#include "servers/positioning/RedisSessionStore.h"
#include "servers/positioning/RequestJournal.h"
#include "servers/positioning/SessionCalls.h"
#include "servers/positioning/TestLocaliser.h"
#include "servers/positioning/visual/VisualLocaliser.h"

namespace pel::vps_server {
namespace {

using http_server::HttpFront;
using http_server::HttpFrontLimits;
using http_server::ServerRequest;
using http_server::ServerResponse;

// A 1280 x 720 gray frame compresses to well under a megabyte.
constexpr size_t kMaxBodyBytes = 8 << 20;

ServerResponse Response(const VpsAnswer& answer) { return {answer.status, answer.contentType, answer.body, {}}; }

// The front's detail text is dropped, so the client gets only a general message: 413 gives "the
// request failed with HTTP status 413".
ServerResponse ErrorPage(int status, const std::string&) {
  return Response(JsonError(
      status, status == 500 ? "the server failed" : "the request failed with HTTP status " + std::to_string(status)));
}

// Other methods have always been refused as malformed, not as a missing call.
bool KnownMethod(const std::string& method) {
  // Built once on the first call and only read afterwards, so workers can share it without a lock.
  // The match is case-sensitive: "get" is not known.
  static const std::set<std::string> known = {"GET",     "HEAD",    "POST",  "PUT",   "DELETE",
                                              "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"};
  return known.contains(method);
}

HttpFrontLimits Limits(int workers) {
  HttpFrontLimits limits;
  // 8 << 20 is 8,388,608 bytes, the same cap on each of the three ports.
  limits.maxBodyBytes = kMaxBodyBytes;
  limits.workers = workers;
  return limits;
}

std::string UrlHost(const std::string& address) {
  return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

// Headers are the client's to make long; the journal keeps what a test or a report reads of them.
std::string Short(std::string text) { return text.size() > 256 ? text.substr(0, 256) : text; }

// Frame calls are told apart by the end of their path and flagged for the journal. Only POSTs that
// found their call come here; GETs and 404s leave no entry.
void Record(RequestJournal& journal, const ServerRequest& request, int status) {
  const bool frame = request.path.ends_with("/trackframe") || request.path.ends_with("/getlocation");
  journal.Add({request.path, request.body, 0, Short(request.Header("Content-Type")), Short(request.Header("Accept")),
               status},
              frame);
}

/// One port: its calls and the HTTP front serving them. POST calls read the body; GET calls
/// (and HEAD) take none.
struct Listener {
  using PostCall = std::function<VpsAnswer(const std::string& body)>;
  using GetCall = std::function<VpsAnswer(const std::string& query)>;

  // The front's handler captures `this`, so a Listener has to stay at one address. Impl holds the
  // three as direct members and itself lives behind a pointer.
  Listener(std::string name, RequestJournal& j, int workers)
      : journal(j),
        http(
            std::move(name), Limits(workers), [this](const ServerRequest& r) { return Answer(r); }, ErrorPage) {}

  // Workers can run this at the same time, and the path tables are read without a lock, so they
  // must be complete before serving begins.
  ServerResponse Answer(const ServerRequest& request) const {
    if (!KnownMethod(request.method)) return ErrorPage(400, "");
    if (request.method == "POST") {
      auto call = posts.find(request.path);
      if (call != posts.end()) {
        // The call runs before the entry is made, because the entry holds its status; a call that
        // throws leaves none.
        const VpsAnswer answer = call->second(request.body);
        Record(journal, request, answer.status);
        return Response(answer);
      }
    } else if (request.method == "GET" || request.method == "HEAD") {
      auto call = gets.find(request.path);
      if (call != gets.end()) return Response(call->second(request.query));
    }
    // A known path asked with the wrong method ends here too: GET on a POST call is a 404, not a
    // 405.
    return Response(JsonError(404, "no call at " + request.method + " " + request.path));
  }

  // Owned by Impl, which declares it ahead of the listeners so that it outlives them.
  RequestJournal& journal;
  std::map<std::string, PostCall> posts;
  std::map<std::string, GetCall> gets;
  // Declared last, so it is destroyed first, while the tables its handler reads still exist.
  HttpFront http;
};

/// The store the options name; their Redis address was checked when they were read.
std::unique_ptr<SessionStore> MakeSessionStore(const VpsOptions& options) {
  const std::chrono::seconds idle(options.sessionIdleSeconds);
  std::string error;
  // An empty address skips the parse and leads to the memory store below, the only one that is
  // given maxSessions.
  if (std::optional<RedisAddress> redis = options.sessions.empty() ? std::nullopt : ParseRedisUrl(options.sessions, error)) {
    return std::make_unique<RedisSessionStore>(*redis, idle);
  }
  return std::make_unique<MemorySessionStore>(SessionLimits{idle, static_cast<size_t>(options.maxSessions)});
}

// Looks at no store, log or localiser: it says only that the port is being served.
VpsAnswer Healthy(const std::string&) { return {200, R"({"status":"ok"})"}; }

}  // namespace

// Members are built in the order they are declared, and the initialisers rely on it: `sessions`
// reads `options`, and `frames` takes `sessions`, `localiser` and `options`. The listeners stand
// last so that they are destroyed before the objects their calls use.
struct VpsServer::Impl {
  explicit Impl(VpsOptions o)
      : options(std::move(o)),
        sessions(MakeSessionStore(options)),
        localiser(options.localiser),
        frames(*sessions, localiser, options) {}
  void Route();

  VpsOptions options;
  std::unique_ptr<SessionStore> sessions;
  TestLocaliser localiser;
  /// With --localiser visual, answers in the test localiser's place.
  std::unique_ptr<VisualLocaliser> visual;
  // Begins with the test localiser; Start switches it over when the visual one is chosen.
  FrameCalls frames;
  // Null until Start makes it, as is `calls`, which is built on it and so declared after it.
  std::unique_ptr<LogCollector> log;
  std::unique_ptr<SessionCalls> calls;
  RequestJournal journal;
  // Workers only run calls (the front's own thread reads and writes): frames may wait out the
  // test localiser's latency, while the lookup and the collector answer at once.
  Listener positioning{"vps", journal, 0};
  Listener mapId{"vps map id", journal, 2};
  Listener collector{"log collector", journal, 2};
};

// The handlers capture the Impl and follow `calls` only when a request arrives, which is why the
// tables can be filled in the constructor, before Start has made that object.
void VpsServer::Impl::Route() {
  auto create = [this](const std::string& body) { return calls->CreateSession(body); };
  for (const char* path : {"createsession", "createsession_poi_map", "createlocatesession"}) {
    positioning.posts[std::string("/ar-vps-ui/") + path] = create;
  }
  auto destroy = [this](const std::string& body) { return calls->DestroySession(body); };
  // Paths are matched exactly, so each accepted spelling needs an entry of its own.
  for (const char* path : {"sessiondestory", "sessiondestroy", "destroylocatesession"}) {
    positioning.posts[std::string("/ar-vps-ui/") + path] = destroy;
  }
  positioning.posts["/ar-vps-ui/getcameraparams"] = [this](const std::string& body) {
    return calls->CameraParams(body);
  };
  positioning.posts["/ar-vps-ui/trackframe"] = [this](const std::string& body) { return frames.TrackFrame(body); };
  positioning.posts["/ar-vps-ui/getlocation"] = [this](const std::string& body) { return frames.GetLocation(body); };
  // Routed whatever debugEndpoints says; the option reaches SessionCalls through its constructor.
  positioning.gets["/ar-vps-ui/sessions"] = [this](const std::string& query) { return calls->ListSessions(query); };
  mapId.posts["/vpas/resourcepoiid"] = [this](const std::string& body) { return calls->LookupMapId(body); };
  collector.posts["/ar-client/log_collector"] = [this](const std::string& body) { return calls->CollectLog(body); };
  // What a load balancer's health check asks of each port.
  for (Listener* listener : {&positioning, &mapId, &collector}) listener->gets["/health"] = Healthy;
  collector.gets["/ar-client/log_collector/reports"] = [this](const std::string& query) {
    return calls->ListReports(query);
  };
}

VpsServer::VpsServer(VpsOptions options) : impl_(std::make_unique<Impl>(std::move(options))) { impl_->Route(); }

// Defined here because the unique_ptr needs the complete Impl to delete it.
VpsServer::~VpsServer() = default;

// Goes in order of dependence: the log, the localiser, the calls built on both, then the ports.
// The first failure ends it with `error` set, so no port is bound before the objects behind it
// exist.
bool VpsServer::Start(std::string& error) {
  const VpsOptions& o = impl_->options;
  try {
    impl_->log = std::make_unique<LogCollector>(o.logDb, o.maxLogBytes);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  if (o.localiserKind == LocaliserKind::Visual) {
    if (o.mapsFolder.empty()) {
      error = "--localiser visual needs --maps DIR";
      return false;
    }
    std::shared_ptr<MapLibrary> maps = MapLibrary::Load(o.mapsFolder, error);
    if (!maps) return false;
    // A folder that loads but holds no maps also fails the start, as the visual localiser would
    // have nothing to compare a frame with.
    if (maps->size() == 0) {
      error = "--maps " + o.mapsFolder + " holds no map files (*.map)";
      return false;
    }
    impl_->visual = std::make_unique<VisualLocaliser>(std::move(maps));
    impl_->frames.Use(*impl_->visual);
  }
  // SessionCalls gets the same localiser that answers the frames. The cast gives both arms of the
  // conditional one type, which two sibling classes would not have.
  const Localiser& answering = impl_->visual ? static_cast<const Localiser&>(*impl_->visual) : impl_->localiser;
  impl_->calls = std::make_unique<SessionCalls>(*impl_->sessions, *impl_->log, answering, o);
  const std::array<std::pair<HttpFront*, int>, 3> wanted = {
      {{&impl_->positioning.http, o.port}, {&impl_->mapId.http, o.mapIdPort}, {&impl_->collector.http, o.logPort}}};
  for (const auto& [http, port] : wanted) {
    std::string why;
    if (!http->Bind(o.bind, port, why)) {
      error = "cannot listen on " + UrlHost(o.bind) + ":" + std::to_string(port);
      return false;
    }
  }
  return true;
}

// Asked of the front and not of the options, where a chosen port 0 would still read 0.
int VpsServer::port() const { return impl_->positioning.http.port(); }
int VpsServer::mapIdPort() const { return impl_->mapId.http.port(); }
int VpsServer::logPort() const { return impl_->collector.http.port(); }

std::string VpsServer::positioningUrl() const {
  return "http://" + UrlHost(impl_->options.bind) + ":" + std::to_string(port());
}
std::string VpsServer::mapIdUrl() const {
  return "http://" + UrlHost(impl_->options.bind) + ":" + std::to_string(mapIdPort());
}
std::string VpsServer::logUrl() const {
  return "http://" + UrlHost(impl_->options.bind) + ":" + std::to_string(logPort());
}

// This is the test localiser even when the visual one answers the frames.
TestLocaliser& VpsServer::localiser() { return impl_->localiser; }

FrameCounts VpsServer::answered() const { return impl_->frames.counts(); }

std::vector<ReceivedRequest> VpsServer::received() const {
  return impl_->journal.Entries();
}

bool VpsServer::Run() {
  // Atomic because any of the three serving threads may clear it.
  std::atomic<bool> served{true};
  auto serve = [&served](HttpFront& http) {
    if (!http.Run()) served = false;
  };
  // std::thread copies its arguments, so std::ref is needed to serve Impl's own front.
  std::thread mapIdThread(serve, std::ref(impl_->mapId.http));
  std::thread collectorThread(serve, std::ref(impl_->collector.http));
  serve(impl_->positioning.http);
  // Both threads refer to the local `served` and `serve`, so they must be joined before this
  // returns.
  mapIdThread.join();
  collectorThread.join();
  return served;
}

// Each front has to be stopped: one left running would hold Run in its own call or in a join.
void VpsServer::Stop() {
  impl_->positioning.http.Stop();
  impl_->mapId.http.Stop();
  impl_->collector.http.Stop();
}

}  // namespace pel::vps_server
