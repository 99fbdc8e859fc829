#include "servers/http/HttpFront.h"

#include <malloc.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "engine/core/Debug.h"
#include "servers/http/ConnectionWatch.h"
#include "servers/http/HandlerPool.h"
#include "servers/http/RequestHead.h"

namespace pel::http_server {
namespace {

using Phase = WatchedConnection::Phase;

// Room in a connection's pool beside its head: the library's read and write buffers.
constexpr size_t kPoolSlack = 32 << 10;
// Connections the library takes beyond the front's limit, so that a new one can arrive and make
// an idle one give way.
constexpr unsigned kEvictionRoom = 64;

/// A connection and the request it is reading or answering. The library calls back for one
/// connection on one of its threads; while the request runs in a worker the connection is
/// suspended, so the two never touch these fields at once.
struct Peer {
  WatchedConnection watched;
  MHD_Connection* connection = nullptr;
  int served = 0;
  std::string target;
  bool headRead = false;
  bool refused = false;
  size_t heldBytes = 0;
  ServerRequest request;
  /// The answer being sent; the library reads its body in place until the request completes.
  ServerResponse response;
};

/// Lets this process hold as many connections as its hard limit allows; returns the soft limit.
rlim_t RaiseFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 1 << 16);
    setrlimit(RLIMIT_NOFILE, &limit);
    // Read back because setrlimit may be refused; the caller needs the limit really in force.
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  return limit.rlim_cur;
}

// Each thread's heap gives freed memory back to the system once 128 KB of it lie free at its
// top, which building and freeing answers of some tens of KB brings about every few requests;
// each give-back makes every processor the program runs on drop its address translations, a
// cost that grows with the cores. Up to 16 MB free per heap is kept instead. Fixing that also
// fixes the size above which blocks come straight from the system (else raised as large ones
// are freed): 4 MB. The setting is the whole process's: the module's too where a server runs
// inside pelorin-desktop.
void KeepFreedMemory() {
  static const bool kept = mallopt(M_MMAP_THRESHOLD, 4 << 20) == 1 && mallopt(M_TRIM_THRESHOLD, 16 << 20) == 1;
  (void)kept;
}

/// The processors the calling thread may run on; the machine's when that cannot be told.
int Processors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
  return static_cast<int>(std::thread::hardware_concurrency());
}

// Threads beyond the processors the server may run on only take turns on them: every idle
// reading thread is woken for each new connection, which on two processors showed in the
// slowest answers.
int ThreadCount(int asked, int least, int most) { return asked > 0 ? asked : std::clamp(Processors(), least, most); }

unsigned WholeSeconds(std::chrono::milliseconds duration) {
  return static_cast<unsigned>(std::max<long long>(1, (duration.count() + 999) / 1000));
}

MHD_Result CollectHeader(void* list, MHD_ValueKind, const char* key, size_t keySize, const char* value,
                         size_t valueSize) {
  static_cast<HeaderList*>(list)->emplace_back(std::string(key, keySize),
                                               value ? std::string(value, valueSize) : std::string());
  return MHD_YES;
}

/// Whether the client sends a body after the head without waiting for "100 Continue".
bool BodyFollows(const HeaderList& headers) {
  bool body = false;
  for (const auto& [name, value] : headers) {
    if (EqualsIgnoringCase(name, "Expect")) return false;
    if (EqualsIgnoringCase(name, "Transfer-Encoding") || (EqualsIgnoringCase(name, "Content-Length") && value != "0")) {
      body = true;
    }
  }
  return body;
}

}  // namespace

struct HttpFront::Serving {
  explicit Serving(HttpFront& f);
  bool Start();
  void Finish();

 private:
  static void* UriSeen(void* self, const char* uri, MHD_Connection* connection);
  static MHD_Result Access(void* self, MHD_Connection* connection, const char* url, const char* method,
                           const char* version, const char* data, size_t* size, void** request);
  static void Completed(void* self, MHD_Connection* connection, void** request, MHD_RequestTerminationCode code);
  static void Notified(void* self, MHD_Connection* connection, void** socket, MHD_ConnectionNotificationCode code);
  static void LibraryLog(void* self, const char* format, va_list args);

  MHD_Result ReadHead(Peer& peer, const char* method, const char* version);
  MHD_Result TakeBody(Peer& peer, const char* data, size_t* size);
  MHD_Result Dispatch(Peer& peer);
  void Answer(Peer& peer);
  ServerResponse Handle(const ServerRequest& request);
  void Refuse(Peer& peer, int status, const std::string& why);
  void RefuseBody(Peer& peer, int status, const std::string& why);
  void Queue(Peer& peer, ServerResponse response, bool close);

  HttpFront& front;
  const HttpFrontLimits& limits;
  ConnectionWatch watch;
  HandlerPool workers;
  MHD_Daemon* daemon = nullptr;
};

HttpFront::Serving::Serving(HttpFront& f)
    : front(f),
      limits(f.limits_),
      watch(f.limits_,
            SerializeResponse(f.errorPage_(408, "the request did not arrive in time"), true, false)),
      workers(ThreadCount(f.limits_.workers, 4, 64)) {}

bool HttpFront::Serving::Start() {
  KeepFreedMemory();
  const rlim_t files = RaiseFileLimit();
  const unsigned connections = static_cast<unsigned>(
      std::min<rlim_t>(static_cast<rlim_t>(limits.maxConnections) + kEvictionRoom, files > 192 ? files - 128 : 64));
  const unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
  // One reading thread is the library's own; a pool of one would be refused with a warning.
  const int readers = ThreadCount(limits.ioThreads, 1, 64);
  MHD_OptionItem pool[] = {{readers > 1 ? MHD_OPTION_THREAD_POOL_SIZE : MHD_OPTION_END, readers, nullptr},
                           {MHD_OPTION_END, 0, nullptr}};
  daemon = MHD_start_daemon(
      flags, 0, nullptr, nullptr, &Access, this, MHD_OPTION_EXTERNAL_LOGGER, &LibraryLog, this,
      MHD_OPTION_LISTEN_SOCKET, front.listenFd_,
      MHD_OPTION_ARRAY, pool,
      MHD_OPTION_CONNECTION_LIMIT, connections, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
      static_cast<unsigned>(limits.maxConnectionsPerAddress), MHD_OPTION_CONNECTION_TIMEOUT,
      WholeSeconds(limits.writeTimeout), MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits.maxHeadBytes + kPoolSlack,
      MHD_OPTION_URI_LOG_CALLBACK, &UriSeen, this, MHD_OPTION_NOTIFY_COMPLETED, &Completed, this,
      MHD_OPTION_NOTIFY_CONNECTION, &Notified, this, MHD_OPTION_END);
  if (!daemon) Debug::LogError(front.name_ + ": the HTTP library did not start");
  return daemon != nullptr;
}

// Every suspended connection must be resumed before the library stops: the workers answer what
// they were handed first, and a request that comes meanwhile is refused at once. Quiescing
// the library instead races its own reading threads, which may take the listening socket out of
// their watch at the same moment, and then it aborts the process.
void HttpFront::Serving::Finish() {
  workers.Stop();
  watch.Stop();
  MHD_stop_daemon(daemon);
  // The library closes the listening socket it was given.
  front.listenFd_ = -1;
}

void HttpFront::Serving::LibraryLog(void* self, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  std::string line(text);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  Debug::Log(static_cast<Serving*>(self)->front.name_ + ": " + line);
}

void HttpFront::Serving::Notified(void* self, MHD_Connection* connection, void** socket,
                                  MHD_ConnectionNotificationCode code) {
  Serving& serving = *static_cast<Serving*>(self);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    auto* peer = new Peer;
    peer->connection = connection;
    peer->watched.fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
    // Answers go out in one write, so nothing gains from holding small segments back.
    int yes = 1;
    setsockopt(peer->watched.fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    *socket = peer;
    serving.watch.Add(peer->watched);
    return;
  }
  auto* peer = static_cast<Peer*>(*socket);
  if (!peer) return;
  serving.watch.Remove(peer->watched);
  serving.watch.ReleaseBody(peer->heldBytes);
  delete peer;
  *socket = nullptr;
}

// The library calls this once a request line has arrived, before the headers.
void* HttpFront::Serving::UriSeen(void* self, const char* uri, MHD_Connection* connection) {
  Serving& serving = *static_cast<Serving*>(self);
  auto* peer = static_cast<Peer*>(MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT)->socket_context);
  if (!peer) return nullptr;
  peer->target = uri;
  peer->headRead = peer->refused = false;
  peer->request = ServerRequest{};
  serving.watch.Enter(peer->watched, Phase::Head);
  return peer;
}

MHD_Result HttpFront::Serving::Access(void* self, MHD_Connection*, const char*, const char* method,
                                      const char* version, const char* data, size_t* size, void** request) {
  Serving& serving = *static_cast<Serving*>(self);
  auto* peer = static_cast<Peer*>(*request);
  if (!peer) return MHD_NO;
  if (!peer->headRead) return serving.ReadHead(*peer, method, version);
  if (*size > 0) return serving.TakeBody(*peer, data, size);
  return serving.Dispatch(*peer);
}

MHD_Result HttpFront::Serving::ReadHead(Peer& peer, const char* method, const char* version) {
  peer.headRead = true;
  HeaderList headers;
  MHD_get_connection_values_n(peer.connection, MHD_HEADER_KIND, &CollectHeader, &headers);
  const size_t headBytes =
      MHD_get_connection_info(peer.connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE)->header_size;
  const bool bodyFollows = BodyFollows(headers);
  const RequestHeadOutcome head =
      ReadRequestHead(limits, method, peer.target, version, std::move(headers), headBytes, peer.request);
  if (head.status != 0) {
    // The library closes at once after an answer that comes before the body; a client still
    // sending it would then meet a reset instead of the answer.
    if (bodyFollows) {
      RefuseBody(peer, head.status, head.why);
    } else {
      Refuse(peer, head.status, head.why);
    }
    return MHD_YES;
  }
  if (!watch.Enter(peer.watched, head.chunked || head.contentLength > 0 ? Phase::Body : Phase::Busy)) return MHD_NO;
  if (!watch.HoldBody(head.contentLength)) {
    RefuseBody(peer, 503, "the server holds too many request bodies");
    return MHD_YES;
  }
  peer.heldBytes = head.contentLength;
  peer.request.body.reserve(head.contentLength);
  return MHD_YES;
}

MHD_Result HttpFront::Serving::TakeBody(Peer& peer, const char* data, size_t* size) {
  const size_t count = *size;
  *size = 0;
  if (peer.refused) return MHD_YES;
  const size_t total = peer.request.body.size() + count;
  // A chunked body grows as it arrives, within the same limits as a sized one.
  if (total > limits.maxBodyBytes) {
    RefuseBody(peer, 413, "the body is larger than " + std::to_string(limits.maxBodyBytes) + " bytes");
  } else if (total > peer.heldBytes && !watch.HoldBody(total - peer.heldBytes)) {
    RefuseBody(peer, 503, "the server holds too many request bodies");
  } else {
    peer.heldBytes = std::max(peer.heldBytes, total);
    peer.request.body.append(data, count);
  }
  return MHD_YES;
}

MHD_Result HttpFront::Serving::Dispatch(Peer& peer) {
  if (peer.refused) return MHD_NO;
  if (!watch.Enter(peer.watched, Phase::Busy)) return MHD_NO;
  // Handing a request to a worker and back wakes two threads, which costs more than a quick
  // request takes.
  if (front.quick_ && front.quick_(peer.request)) {
    Answer(peer);
    return MHD_YES;
  }
  MHD_suspend_connection(peer.connection);
  if (!workers.Push([this, &peer] {
        Answer(peer);
        MHD_resume_connection(peer.connection);
      })) {
    Queue(peer, front.errorPage_(503, "the server is stopping"), true);
    MHD_resume_connection(peer.connection);
  }
  return MHD_YES;
}

void HttpFront::Serving::Answer(Peer& peer) {
  ServerResponse response = Handle(peer.request);
  Debug::Log(front.name_ + ": " + peer.request.method + " " + peer.request.path + " " +
             std::to_string(response.status));
  const bool close = !peer.request.WantsKeepAlive() || peer.served + 1 >= limits.maxRequestsPerConnection;
  Queue(peer, std::move(response), close);
}

ServerResponse HttpFront::Serving::Handle(const ServerRequest& request) {
  try {
    return front.handler_(request);
  } catch (...) {
    Debug::LogError(front.name_ + ": " + request.path + " failed with an exception");
    return front.errorPage_(500, "the " + front.name_ + " failed");
  }
}

void HttpFront::Serving::Refuse(Peer& peer, int status, const std::string& why) {
  Debug::Log(front.name_ + ": refused a request with " + std::to_string(status) + ": " + why);
  peer.refused = true;
  Queue(peer, front.errorPage_(status, why), true);
}

// The library sends an answer only once the whole body has arrived: a body refused on its way is
// answered at once beside it, and what else arrives is dropped.
void HttpFront::Serving::RefuseBody(Peer& peer, int status, const std::string& why) {
  Debug::Log(front.name_ + ": refused a request with " + std::to_string(status) + ": " + why);
  peer.refused = true;
  peer.request.body = std::string();
  watch.Refuse(peer.watched, SerializeResponse(front.errorPage_(status, why), true, false));
}

void HttpFront::Serving::Queue(Peer& peer, ServerResponse response, bool close) {
  peer.response = std::move(response);
  MHD_Response* answer = MHD_create_response_from_buffer(peer.response.body.size(), peer.response.body.data(),
                                                         MHD_RESPMEM_PERSISTENT);
  if (!peer.response.contentType.empty()) {
    MHD_add_response_header(answer, "Content-Type", peer.response.contentType.c_str());
  }
  for (const auto& [name, value] : peer.response.headers) MHD_add_response_header(answer, name.c_str(), value.c_str());
  if (close) MHD_add_response_header(answer, "Connection", "close");
  MHD_queue_response(peer.connection, static_cast<unsigned>(peer.response.status), answer);
  MHD_destroy_response(answer);
}

void HttpFront::Serving::Completed(void* self, MHD_Connection*, void** request, MHD_RequestTerminationCode) {
  Serving& serving = *static_cast<Serving*>(self);
  auto* peer = static_cast<Peer*>(*request);
  if (!peer) return;
  ++peer->served;
  serving.watch.ReleaseBody(peer->heldBytes);
  peer->heldBytes = 0;
  peer->request = ServerRequest{};
  serving.watch.Enter(peer->watched, Phase::Waiting);
}

HttpFront::HttpFront(std::string name, HttpFrontLimits limits, Handler handler, ErrorPage errorPage, Quick quick)
    : name_(std::move(name)),
      limits_(limits),
      handler_(std::move(handler)),
      errorPage_(std::move(errorPage)),
      quick_(std::move(quick)) {}

HttpFront::~HttpFront() {
  if (listenFd_ >= 0) ::close(listenFd_);
}

bool HttpFront::Bind(const std::string& address, int port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
    error = "cannot resolve " + address;
    return false;
  }
  // Takes the first resolved address that can be both bound and listened on.
  for (addrinfo* a = found; a && listenFd_ < 0; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // Only eases restarts: the port is never shared with another listener.
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, limits_.listenBacklog) == 0) {
      listenFd_ = fd;
    } else {
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  // Asks the socket for its port, since with port 0 the system has chosen one.
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  if (listenFd_ < 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    error = "cannot listen on " + address + ":" + std::to_string(port);
    return false;
  }
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  return true;
}

bool HttpFront::Run() {
  if (listenFd_ < 0) return false;
  std::unique_lock lock(mutex_);
  if (stop_) return true;
  Serving serving(*this);
  if (!serving.Start()) return false;
  stopped_.wait(lock, [this] { return stop_; });
  lock.unlock();
  serving.Finish();
  return true;
}

void HttpFront::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  stopped_.notify_all();
}

}  // namespace pel::http_server
