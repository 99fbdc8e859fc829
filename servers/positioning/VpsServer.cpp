#include "servers/positioning/VpsServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <array>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/core/Debug.h"
#include "servers/positioning/FrameCalls.h"
#include "servers/positioning/LogCollector.h"
#include "servers/positioning/SessionCalls.h"
#include "servers/positioning/TestLocaliser.h"

namespace pel::vps_server {
namespace {

// A 1280 x 720 gray frame compresses to well under a megabyte.
constexpr size_t kMaxBodyBytes = 8 << 20;

// Frame requests carry pictures: the journal keeps only the newest ones.
constexpr size_t kJournalLength = 256;

using Handler = std::function<VpsAnswer(const std::string& body)>;

void Send(httplib::Response& res, const VpsAnswer& answer) {
  res.status = answer.status;
  res.set_content(answer.body, answer.contentType);
}

std::string UrlHost(const std::string& address) {
  return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

void Configure(httplib::Server& http, const std::string& name) {
  http.set_tcp_nodelay(true);
  http.set_read_timeout(5, 0);
  http.set_write_timeout(5, 0);
  http.set_payload_max_length(kMaxBodyBytes);
  http.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    Send(res, JsonError(res.status, res.status == 404 ? "no call at " + req.method + " " + req.path
                                                      : "the request failed with HTTP status " + std::to_string(res.status)));
    return httplib::Server::HandlerResponse::Handled;
  }));
  http.set_exception_handler([name](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
    Debug::LogError(name + ": " + req.path + " failed with an exception");
    Send(res, JsonError(500, "the server failed"));
  });
  // Method, path and status only: bodies carry signatures and session ids.
  http.set_logger([name](const httplib::Request& req, const httplib::Response& res) {
    Debug::Log(name + ": " + req.method + " " + req.path + " " + std::to_string(res.status));
  });
}

struct Journal {
  mutable std::mutex mutex;
  std::vector<ReceivedRequest> requests;
};

void Post(httplib::Server& http, Journal& journal, const std::string& path, Handler handler) {
  http.Post(path, [handler, &journal](const httplib::Request& req, httplib::Response& res) {
    const VpsAnswer answer = handler(req.body);
    Send(res, answer);
    std::lock_guard<std::mutex> lock(journal.mutex);
    if (journal.requests.size() >= kJournalLength) journal.requests.erase(journal.requests.begin());
    journal.requests.push_back(
        {req.path, req.body, req.get_header_value("Content-Type"), req.get_header_value("Accept"), answer.status});
  });
}

}  // namespace

struct VpsServer::Impl {
  explicit Impl(VpsOptions o)
      : options(std::move(o)),
        sessions(std::chrono::seconds(options.sessionIdleSeconds)),
        localiser(options.localiser),
        frames(sessions, localiser, options) {}
  void Route();
  bool Bind(httplib::Server& http, int wanted, int& bound);

  VpsOptions options;
  SessionStore sessions;
  TestLocaliser localiser;
  FrameCalls frames;
  std::unique_ptr<LogCollector> log;
  std::unique_ptr<SessionCalls> calls;
  Journal journal;
  httplib::Server positioning, mapId, collector;
  int ports[3] = {0, 0, 0};
  /// Per listener: 0 not begun, 1 serving, 2 ended.
  std::atomic<int> serving[3] = {0, 0, 0};
};

void VpsServer::Impl::Route() {
  Configure(positioning, "vps");
  Configure(mapId, "vps map id");
  Configure(collector, "log collector");
  auto create = [this](const std::string& body) { return calls->CreateSession(body); };
  for (const char* path : {"createsession", "createsession_poi_map", "createlocatesession"}) {
    Post(positioning, journal, std::string("/ar-vps-ui/") + path, create);
  }
  auto destroy = [this](const std::string& body) { return calls->DestroySession(body); };
  for (const char* path : {"sessiondestory", "sessiondestroy", "destroylocatesession"}) {
    Post(positioning, journal, std::string("/ar-vps-ui/") + path, destroy);
  }
  Post(positioning, journal, "/ar-vps-ui/getcameraparams", [this](const std::string& body) { return calls->CameraParams(body); });
  Post(positioning, journal, "/ar-vps-ui/trackframe", [this](const std::string& body) { return frames.TrackFrame(body); });
  Post(positioning, journal, "/ar-vps-ui/getlocation", [this](const std::string& body) { return frames.GetLocation(body); });
  positioning.Get("/ar-vps-ui/sessions",
                  [this](const httplib::Request&, httplib::Response& res) { Send(res, calls->ListSessions()); });
  Post(mapId, journal, "/vpas/resourcepoiid", [this](const std::string& body) { return calls->LookupMapId(body); });
  Post(collector, journal, "/ar-client/log_collector", [this](const std::string& body) { return calls->CollectLog(body); });
  collector.Get("/ar-client/log_collector/reports",
                [this](const httplib::Request&, httplib::Response& res) { Send(res, calls->ListReports()); });
}

bool VpsServer::Impl::Bind(httplib::Server& http, int wanted, int& bound) {
  bound = wanted == 0 ? http.bind_to_any_port(options.bind) : (http.bind_to_port(options.bind, wanted) ? wanted : -1);
  return bound > 0;
}

VpsServer::VpsServer(VpsOptions options) : impl_(std::make_unique<Impl>(std::move(options))) { impl_->Route(); }

VpsServer::~VpsServer() = default;

bool VpsServer::Start(std::string& error) {
  const VpsOptions& o = impl_->options;
  try {
    impl_->log = std::make_unique<LogCollector>(o.logDb);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  impl_->calls = std::make_unique<SessionCalls>(impl_->sessions, *impl_->log, o);
  const std::array<std::pair<httplib::Server*, int>, 3> wanted = {
      {{&impl_->positioning, o.port}, {&impl_->mapId, o.mapIdPort}, {&impl_->collector, o.logPort}}};
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (!impl_->Bind(*wanted[i].first, wanted[i].second, impl_->ports[i])) {
      error = "cannot listen on " + UrlHost(o.bind) + ":" + std::to_string(wanted[i].second);
      return false;
    }
  }
  return true;
}

int VpsServer::port() const { return impl_->ports[0]; }
int VpsServer::mapIdPort() const { return impl_->ports[1]; }
int VpsServer::logPort() const { return impl_->ports[2]; }

std::string VpsServer::positioningUrl() const { return "http://" + UrlHost(impl_->options.bind) + ":" + std::to_string(port()); }
std::string VpsServer::mapIdUrl() const { return "http://" + UrlHost(impl_->options.bind) + ":" + std::to_string(mapIdPort()); }
std::string VpsServer::logUrl() const { return "http://" + UrlHost(impl_->options.bind) + ":" + std::to_string(logPort()); }

TestLocaliser& VpsServer::localiser() { return impl_->localiser; }

std::vector<ReceivedRequest> VpsServer::received() const {
  std::lock_guard<std::mutex> lock(impl_->journal.mutex);
  return impl_->journal.requests;
}

bool VpsServer::Run() {
  std::atomic<bool> served{true};
  auto serve = [this, &served](size_t i, httplib::Server& http) {
    impl_->serving[i] = 1;
    if (!stopRequested_ && !http.listen_after_bind()) served = false;
    impl_->serving[i] = 2;
  };
  std::thread mapIdThread(serve, 1, std::ref(impl_->mapId));
  std::thread collectorThread(serve, 2, std::ref(impl_->collector));
  serve(0, impl_->positioning);
  mapIdThread.join();
  collectorThread.join();
  return served;
}

void VpsServer::Stop() {
  stopRequested_ = true;
  httplib::Server* servers[3] = {&impl_->positioning, &impl_->mapId, &impl_->collector};
  for (size_t i = 0; i < 3; ++i) {
    // A listener can only be stopped once it runs; one that has not begun sees the request.
    while (impl_->serving[i] == 1 && !servers[i]->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    servers[i]->stop();
  }
}

}  // namespace pel::vps_server
