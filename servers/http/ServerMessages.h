#pragma once
// What a server program's HTTP front hands its handler and gets back, and the front's limits.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pel::http_server {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct ServerRequest {
  std::string method;
  /// The path as sent, percent escapes decoded, without the query.
  std::string path;
  std::string query;
  /// 0 for HTTP/1.0, 1 for HTTP/1.1.
  int minorVersion = 1;
  HeaderList headers;
  std::string body;

  /// The first header called `name` (any case); empty when there is none.
  std::string Header(std::string_view name) const;
  /// Whether the client asked to keep the connection open afterwards.
  bool WantsKeepAlive() const;
};

struct ServerResponse {
  int status = 200;
  std::string contentType;
  std::string body;
  /// Further headers; the front writes Content-Type, Content-Length and Connection itself.
  HeaderList headers;
};

struct HttpFrontLimits {
  size_t maxBodyBytes = 1 << 20;
  /// The request line and the headers together (and a chunked body's trailers).
  size_t maxHeadBytes = 64 << 10;
  size_t maxHeaderLines = 100;
  size_t maxTargetBytes = 8 << 10;
  /// A kept-alive connection that sends nothing for this long is closed.
  std::chrono::milliseconds idleTimeout{5000};
  /// From the first byte of a request to the end of its head.
  std::chrono::milliseconds headTimeout{10000};
  /// From the end of the head to the end of the body.
  std::chrono::milliseconds bodyTimeout{30000};
  /// A connection that makes no progress for this long is dropped (whole seconds).
  std::chrono::milliseconds writeTimeout{10000};
  int maxRequestsPerConnection = 1000;
  /// Beyond this many connections the longest idle one makes room for a new one.
  int maxConnections = 4096;
  /// Connections from one address at once; 0: no limit of its own. Off by default: travellers
  /// behind one network address translator share an address.
  int maxConnectionsPerAddress = 0;
  /// Request bodies held by all connections together; beyond it a request is answered 503.
  size_t maxHeldBodyBytes = size_t{512} << 20;
  int listenBacklog = 1024;
  /// Threads reading and writing the connections and answering quick requests; 0: one per
  /// processor the server may run on, at most 64.
  int ioThreads = 0;
  /// Threads running the handler; 0: one per processor the server may run on, at least 4.
  int workers = 0;
};

/// The bytes of `response` on the wire; `withBody` false for an answer to HEAD.
std::string SerializeResponse(const ServerResponse& response, bool withBody, bool keepAlive);

/// True when `a` and `b` are equal but for the case of ASCII letters.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace pel::http_server
