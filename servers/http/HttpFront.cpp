/*
 * Runs a poll loop on the thread that calls Run and a pool of workers beside it. The loop owns the
 * connections: it reads bytes, feeds them to each connection's RequestReader and queues complete
 * requests as jobs. Workers turn jobs into serialized answers and wake the loop through an
 * eventfd, and the loop then writes them out. Only the two queues and the quitting flag are
 * shared, under one mutex; connections are named by id across threads. Bind has to succeed before
 * Run, while Stop may come at any time.
 */
#include "servers/http/HttpFront.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/Debug.h"
#include "servers/http/RequestReader.h"

namespace pel::http_server {
namespace {

using Clock = std::chrono::steady_clock;

// After a final answer the client may still be sending (an oversized body): reading on a little
// keeps the kernel from resetting the connection before the client has read the answer.
constexpr auto kLinger = std::chrono::milliseconds(1000);

// Used by the loop thread only. It goes from Reading to Busy to Writing and back to Reading for
// the next request, or to Draining when the answer was the last one. The descriptor is not closed
// by a destructor here; Close and ~Loop do that.
struct Connection {
  enum class Phase { Reading, Busy, Writing, Draining };

  Connection(int f, const HttpFrontLimits& limits) : fd(f) { reader.emplace(limits); }

  int fd;
  Phase phase = Phase::Reading;
  // Received bytes the reader has not consumed yet; they may already hold the start of the next
  // request.
  std::string in;
  std::string out;
  size_t sent = 0;
  // Optional so that emplace can build a fresh reader for each request: its reference member rules
  // out assignment.
  std::optional<RequestReader> reader;
  // What it limits depends on the phase; it is ignored while Busy, so a handler's running time is
  // not bounded here.
  Clock::time_point deadline;
  /// A byte of the current request has arrived.
  bool started = false;
  // "100 Continue" has been sent for the current request, so it is not sent twice.
  bool continued = false;
  bool peerClosed = false;
  bool closeAfter = false;
  int served = 0;
};

// Carries the connection's id and its own copy of the request, so a worker never touches a
// Connection.
struct Job {
  uint64_t id;
  ServerRequest request;
  bool keepAlive;
};

struct Answer {
  uint64_t id;
  std::string bytes;
  bool keepAlive;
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

}  // namespace

// `connections`, `nextId` and the limits belong to the loop thread. `mutex` guards `jobs`,
// `answers` and `quitting`, which the workers share.
struct HttpFront::Loop {
  explicit Loop(HttpFront& f);
  ~Loop();
  void Serve();

 private:
  void Work();
  ServerResponse Handle(const ServerRequest& request);
  int TimeoutMs() const;
  void Accept();
  bool HasIdle() const;
  bool EvictIdle();
  void OnReady(uint64_t id);
  bool ReadInto(Connection& c);
  void Process(uint64_t id, Connection& c);
  void Dispatch(uint64_t id, Connection& c);
  void Refuse(uint64_t id, Connection& c, int status, const std::string& why);
  void Write(uint64_t id, Connection& c);
  void TakeAnswers();
  void Expire();
  void Close(uint64_t id);

  HttpFront& front;
  const HttpFrontLimits& limits;
  // Once `in` holds this much, reading stops. It is the largest head plus the largest body plus 64
  // KiB; the last recv may overshoot it by less than one buffer.
  const size_t inputCap;
  size_t maxConnections;
  std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections;
  // Ids are not reused, unlike descriptors, so a stale id finds nothing rather than another
  // client's connection.
  uint64_t nextId = 1;
  std::mutex mutex;
  std::condition_variable jobReady;
  std::deque<Job> jobs;
  std::vector<Answer> answers;
  bool quitting = false;
  std::vector<std::thread> workers;
};

HttpFront::Loop::Loop(HttpFront& f)
    : front(f), limits(f.limits_), inputCap(f.limits_.maxHeadBytes + f.limits_.maxBodyBytes + (64 << 10)) {
  const rlim_t files = RaiseFileLimit();
  // Keeps 128 descriptors for the rest of the process: with a file limit of 1024 at most 896
  // connections are held. The floor of 16 applies whatever the limits say.
  maxConnections = std::max<size_t>(16, std::min<size_t>(limits.maxConnections, files > 128 ? files - 128 : 16));
  // hardware_concurrency may return 0 when it is unknown; the clamp turns that into 4 workers.
  int count =
      limits.workers > 0 ? limits.workers : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 4, 64);
  // Started last, since the workers use the mutex and the queues at once.
  for (int i = 0; i < count; ++i) workers.emplace_back([this] { Work(); });
}

// Drops the jobs not yet begun, but waits for handlers already running, so a slow handler delays
// the return of Run. Their answers are not sent.
HttpFront::Loop::~Loop() {
  {
    std::lock_guard lock(mutex);
    quitting = true;
    jobs.clear();
  }
  jobReady.notify_all();
  for (auto& worker : workers) worker.join();
  for (auto& [id, c] : connections) ::close(c->fd);
}

void HttpFront::Loop::Work() {
  for (;;) {
    std::unique_lock lock(mutex);
    jobReady.wait(lock, [this] { return quitting || !jobs.empty(); });
    if (quitting) return;
    Job job = std::move(jobs.front());
    jobs.pop_front();
    // The handler runs without the lock, so workers serve requests in parallel and the loop can go
    // on queueing.
    lock.unlock();
    ServerResponse response = Handle(job.request);
    Debug::Log(front.name_ + ": " + job.request.method + " " + job.request.path + " " +
               std::to_string(response.status));
    std::string bytes = SerializeResponse(response, job.request.method != "HEAD", job.keepAlive);
    lock.lock();
    answers.push_back({job.id, std::move(bytes), job.keepAlive});
    lock.unlock();
    uint64_t one = 1;
    // Comes after the push, so the woken loop finds the answer. Several writes may merge into one
    // wake-up, which is enough because TakeAnswers takes all that are ready.
    [[maybe_unused]] ssize_t written = ::write(front.wakeFd_, &one, sizeof one);
  }
}

// Runs on several workers at once, so the handler must allow concurrent calls. An exception
// leaving a worker's thread function would end the process, hence the catch-all.
ServerResponse HttpFront::Loop::Handle(const ServerRequest& request) {
  try {
    return front.handler_(request);
  } catch (...) {
    Debug::LogError(front.name_ + ": " + request.path + " failed with an exception");
    return front.errorPage_(500, "the " + front.name_ + " failed");
  }
}

void HttpFront::Loop::Serve() {
  std::vector<pollfd> fds;
  std::vector<uint64_t> ids;
  while (!front.stop_) {
    // Entry 0 is the wake-up descriptor, entry 1 the listener when accepting, and the connections
    // follow in the order of `ids`.
    fds.assign({pollfd{front.wakeFd_, POLLIN, 0}});
    ids.clear();
    // With every place taken and nobody idle the listener is left out; otherwise poll would return
    // at once, again and again, for a client that cannot be let in.
    const bool accepting = connections.size() < maxConnections || HasIdle();
    if (accepting) fds.push_back({front.listenFd_, POLLIN, 0});
    for (const auto& [id, c] : connections) {
      // A busy connection is not read, so further input waits in the kernel until the answer is
      // out.
      if (c->phase == Connection::Phase::Busy) continue;
      fds.push_back({c->fd, static_cast<short>(c->phase == Connection::Phase::Writing ? POLLOUT : POLLIN), 0});
      ids.push_back(id);
    }
    if (::poll(fds.data(), fds.size(), TimeoutMs()) < 0 && errno != EINTR) {
      Debug::LogError(front.name_ + ": waiting on connections failed");
      return;
    }
    if (front.stop_) return;
    if (fds[0].revents) TakeAnswers();
    const size_t first = accepting ? 2 : 1;
    for (size_t i = first; i < fds.size(); ++i) {
      // Passed by id because an earlier step of this round may have closed the connection.
      if (fds[i].revents) OnReady(ids[i - first]);
    }
    // After the reads, so that a connection whose first bytes came in this round counts as started
    // and is not evicted for the newcomer.
    if (accepting && fds[1].revents) Accept();
    Expire();
  }
}

// Waits until the nearest deadline, at most one second. Rounding up matters: 0.4 ms left becomes 1
// ms, where rounding down would give 0 and spin. A deadline already past gives 0, since a negative
// timeout would make poll wait forever.
int HttpFront::Loop::TimeoutMs() const {
  auto next = Clock::now() + std::chrono::seconds(1);
  for (const auto& [id, c] : connections) {
    if (c->phase != Connection::Phase::Busy) next = std::min(next, c->deadline);
  }
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
  return static_cast<int>(std::max<long long>(0, wait));
}

void HttpFront::Loop::Accept() {
  // At most 64 per round, so a rush of newcomers cannot starve the connections already open.
  for (int i = 0; i < 64; ++i) {
    if (connections.size() >= maxConnections && !EvictIdle()) return;
    int fd = ::accept4(front.listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    // Answers go out in one write, so nothing gains from holding small segments back.
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    auto c = std::make_unique<Connection>(fd, limits);
    c->deadline = Clock::now() + limits.idleTimeout;
    connections.emplace(nextId++, std::move(c));
  }
}

// Must use the same test as EvictIdle: Serve polls the listener on the strength of this answer.
bool HttpFront::Loop::HasIdle() const {
  return std::any_of(connections.begin(), connections.end(), [](const auto& entry) {
    return entry.second->phase == Connection::Phase::Reading && !entry.second->started;
  });
}

// When every place is taken, the connection idle longest makes room for a new one.
bool HttpFront::Loop::EvictIdle() {
  auto oldest = connections.end();
  for (auto it = connections.begin(); it != connections.end(); ++it) {
    const Connection& c = *it->second;
    if (c.phase != Connection::Phase::Reading || c.started) continue;
    // Every idle deadline was set with the same idleTimeout, so the earliest deadline marks the
    // longest idle.
    if (oldest == connections.end() || c.deadline < oldest->second->deadline) oldest = it;
  }
  if (oldest == connections.end()) return false;
  Close(oldest->first);
  return true;
}

void HttpFront::Loop::OnReady(uint64_t id) {
  auto it = connections.find(id);
  if (it == connections.end()) return;
  Connection& c = *it->second;
  switch (c.phase) {
    case Connection::Phase::Reading:
      // A peer may close its sending side right after a complete request, so bytes already
      // buffered are still processed.
      if (!ReadInto(c) && c.in.empty()) return Close(id);
      return Process(id, c);
    case Connection::Phase::Writing:
      return Write(id, c);
    case Connection::Phase::Draining:
      if (!ReadInto(c)) return Close(id);
      c.in.clear();
      return;
    case Connection::Phase::Busy:
      return;
  }
}

// Returns false once the peer has closed or the socket failed, and true when there is nothing more
// for now or the turn is used up, at most 16 reads of 64 KiB, or 1 MiB. While Draining the bytes
// are thrown away, so the cap does not apply.
bool HttpFront::Loop::ReadInto(Connection& c) {
  char buffer[64 << 10];
  // A bounded read per turn keeps one fast sender from holding the loop.
  for (int turn = 0; turn < 16 && (c.in.size() < inputCap || c.phase == Connection::Phase::Draining); ++turn) {
    ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      c.in.append(buffer, static_cast<size_t>(n));
      if (c.phase == Connection::Phase::Draining) c.in.clear();
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n < 0 && errno == EINTR) continue;
    c.peerClosed = true;
    return false;
  }
  return true;
}

void HttpFront::Loop::Process(uint64_t id, Connection& c) {
  // The head's clock starts at the first byte and is not renewed by later ones, so sending a byte
  // now and then does not prolong it.
  if (!c.in.empty() && !c.started) {
    c.started = true;
    c.deadline = Clock::now() + limits.headTimeout;
  }
  const bool headWasDone = c.reader->headDone();
  RequestReader::State state = c.reader->Advance(c.in);
  if (!headWasDone && c.reader->headDone()) c.deadline = Clock::now() + limits.bodyTimeout;
  if (state == RequestReader::State::Failed) return Refuse(id, c, c.reader->status(), c.reader->why());
  if (state == RequestReader::State::Done) return Dispatch(id, c);
  // Checked after Done, so only a request that can no longer be completed is dropped without an
  // answer.
  if (c.peerClosed) return Close(id);
  if (c.in.size() >= inputCap) return Refuse(id, c, 413, "the request is too large");
  // Reached only while the body is incomplete; a client that sent it unasked needs no invitation.
  if (c.reader->headDone() && c.reader->expectsContinue() && !c.continued) {
    c.continued = true;
    static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
    [[maybe_unused]] ssize_t sent = ::send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
  }
}

void HttpFront::Loop::Dispatch(uint64_t id, Connection& c) {
  ServerRequest& request = c.reader->request();
  // `served` does not count this request yet: with a maximum of 100, the request that finds 99
  // served is answered with a close.
  const bool keepAlive = request.WantsKeepAlive() && !c.peerClosed && c.served + 1 < limits.maxRequestsPerConnection;
  c.phase = Connection::Phase::Busy;
  {
    std::lock_guard lock(mutex);
    jobs.push_back({id, std::move(request), keepAlive});
  }
  jobReady.notify_one();
}

// For requests that never reach a worker. The connection closes afterwards because where a next
// request would begin in the input is unknown.
void HttpFront::Loop::Refuse(uint64_t id, Connection& c, int status, const std::string& why) {
  Debug::Log(front.name_ + ": refused a request with " + std::to_string(status) + ": " + why);
  c.out = SerializeResponse(front.errorPage_(status, why), true, false);
  c.sent = 0;
  c.closeAfter = true;
  c.phase = Connection::Phase::Writing;
  c.deadline = Clock::now() + limits.writeTimeout;
  Write(id, c);
}

// Sends what the socket takes and leaves the rest to the next POLLOUT. It may close the connection
// and so destroy `c`, so callers must not use `c` afterwards.
void HttpFront::Loop::Write(uint64_t id, Connection& c) {
  while (c.sent < c.out.size()) {
    ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
    if (n > 0) {
      c.sent += static_cast<size_t>(n);
      // Each bit of progress renews the deadline, so only a stalled client is cut off, not a slow
      // one.
      c.deadline = Clock::now() + limits.writeTimeout;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return Close(id);
    }
  }
  c.out.clear();
  c.sent = 0;
  // Closing the sending side tells the client that the answer is complete, while its remaining
  // input is still read and discarded.
  if (c.closeAfter) {
    ::shutdown(c.fd, SHUT_WR);
    c.phase = Connection::Phase::Draining;
    c.deadline = Clock::now() + kLinger;
    return;
  }
  ++c.served;
  // Bytes left in `in` are processed right below: poll would not report them, as they have already
  // left the kernel.
  c.phase = Connection::Phase::Reading;
  c.reader.emplace(limits);
  c.started = c.continued = false;
  c.deadline = Clock::now() + limits.idleTimeout;
  // A pipelining client may have sent the next request already.
  if (!c.in.empty()) Process(id, c);
}

void HttpFront::Loop::TakeAnswers() {
  uint64_t count = 0;
  // Resets the counter before the swap. The other way round, an answer pushed in between could
  // lose its wake-up and wait for the next one.
  [[maybe_unused]] ssize_t read = ::read(front.wakeFd_, &count, sizeof count);
  std::vector<Answer> ready;
  {
    std::lock_guard lock(mutex);
    ready.swap(answers);
  }
  for (Answer& answer : ready) {
    auto it = connections.find(answer.id);
    if (it == connections.end()) continue;
    Connection& c = *it->second;
    c.out = std::move(answer.bytes);
    c.sent = 0;
    c.closeAfter = !answer.keepAlive;
    c.phase = Connection::Phase::Writing;
    c.deadline = Clock::now() + limits.writeTimeout;
    Write(answer.id, c);
  }
}

void HttpFront::Loop::Expire() {
  const auto now = Clock::now();
  // Collected first because closing erases from the map being walked.
  std::vector<uint64_t> late;
  for (const auto& [id, c] : connections) {
    if (c->phase != Connection::Phase::Busy && c->deadline <= now) late.push_back(id);
  }
  for (uint64_t id : late) {
    Connection& c = *connections.at(id);
    // Only a request that has begun gets a 408; idle, stalled and draining connections are simply
    // closed.
    if (c.phase == Connection::Phase::Reading && c.started) {
      Refuse(id, c, 408, "the request did not arrive in time");
    } else {
      Close(id);
    }
  }
}

void HttpFront::Loop::Close(uint64_t id) {
  auto it = connections.find(id);
  if (it == connections.end()) return;
  ::close(it->second->fd);
  connections.erase(it);
}

// The eventfd exists from here on, so Stop works even before Bind or Run.
HttpFront::HttpFront(std::string name, HttpFrontLimits limits, Handler handler, ErrorPage errorPage)
    : name_(std::move(name)),
      limits_(limits),
      handler_(std::move(handler)),
      errorPage_(std::move(errorPage)),
      wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

HttpFront::~HttpFront() {
  if (listenFd_ >= 0) ::close(listenFd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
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

// Blocks the calling thread. The workers live as long as `loop`, so they are joined before this
// returns. A failed poll also ends in true; false means there is no listener or no eventfd.
bool HttpFront::Run() {
  if (listenFd_ < 0 || wakeFd_ < 0) return false;
  if (stop_) return true;
  Loop loop(*this);
  loop.Serve();
  return true;
}

void HttpFront::Stop() {
  // Set before the wake-up, so the loop sees it when poll returns. It is never reset: a later Run
  // returns at once.
  stop_ = true;
  uint64_t one = 1;
  [[maybe_unused]] ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

}  // namespace pel::http_server
