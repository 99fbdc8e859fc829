#pragma once
// The HTTP/1.1 front of the server programs, on libmicrohttpd: its threads read and write every
// connection (epoll), within a connection limit and a memory pool per connection, so a slow or
// idle client holds only its pool, never a worker; complete requests go to a pool of workers that
// run the handler, but for those the server calls quick, answered at once by the reading thread.
// The front adds what the library leaves to it: the idle, head and body deadlines, the requests
// per connection, the checks of the head and the total of held bodies.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "servers/http/ServerMessages.h"

namespace pel::http_server {

class HttpFront {
 public:
  using Handler = std::function<ServerResponse(const ServerRequest&)>;
  /// The answer for a request the front refuses (`status` 400, 408, 413, 431, ...; `why` says
  /// why) or whose handler threw (500).
  using ErrorPage = std::function<ServerResponse(int status, const std::string& why)>;

  /// Whether a request is answered on the thread that read it instead of a worker: only for
  /// requests whose handler never waits (no disk, no lock another request may hold for long).
  using Quick = std::function<bool(const ServerRequest&)>;

  /// `name` prefixes the log line written for every answer ("backend: POST /ar/x 200").
  HttpFront(std::string name, HttpFrontLimits limits, Handler handler, ErrorPage errorPage, Quick quick = {});
  ~HttpFront();

  /// Opens the listening socket on `address` (numeric) and `port` (0: any free one); false with
  /// `error` set when it cannot.
  bool Bind(const std::string& address, int port, std::string& error);
  /// The bound port; valid after Bind.
  int port() const { return port_; }
  /// Serves until Stop; false when nothing is bound or the library cannot start.
  bool Run();
  /// Ends Run; safe from any thread, also before Run has begun.
  void Stop();

 private:
  struct Serving;
  std::string name_;
  HttpFrontLimits limits_;
  Handler handler_;
  ErrorPage errorPage_;
  Quick quick_;
  int listenFd_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
};

}  // namespace pel::http_server
