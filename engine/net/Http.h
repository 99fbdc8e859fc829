#pragma once
// HTTP transfers: asynchronous ones whose completions run on the main loop (the world's frame
// services poll them), and one blocking form with a time-out. With simulated time (Time::Simulate)
// a frame's poll waits until every transfer under way has ended.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pel {

class World;

using HttpFields = std::vector<std::pair<std::string, std::string>>;

/// The web layer's own limits, which every transfer has whatever its caller sets: a connection
/// not made within this long fails, and so does a transfer that moves no byte for this long.
inline constexpr long kHttpConnectTimeoutMs = 10000;
inline constexpr long kHttpStallSeconds = 10;

struct HttpRequest {
  /// "GET" or "POST".
  std::string method = "GET";
  std::string url;
  HttpFields headers;
  /// Sent as is (raw bytes) with POST.
  std::string body;
  /// Whole-transfer limit in milliseconds; 0 means none beyond the web layer's own.
  long timeoutMs = 0;
  /// No byte moved for this many seconds ends the transfer as a network failure.
  long stallSeconds = kHttpStallSeconds;
};

struct HttpResponse {
  /// True when no HTTP answer came (no connection, name lookup, time-out, aborted transfer).
  bool networkError = false;
  /// What went wrong at the network level; empty otherwise.
  std::string error;
  /// The HTTP status of the answer (0 with a network error).
  long status = 0;
  std::string body;
  HttpFields headers;

  const std::string& text() const { return body; }
  /// The first header of that name (any case); empty when absent.
  std::string Header(const std::string& name) const;
};

/// One transfer under way, as a progress display shows it.
struct HttpTransferProgress {
  std::string method;
  std::string url;
  /// Body bytes received so far.
  int64_t received = 0;
  /// The announced body size; -1 while unknown.
  int64_t expected = -1;
};

/// "a=1&b=x%20y": fields URL-encoded for a form body.
std::string FormEncode(const HttpFields& fields);

class HttpClient {
 public:
  using Completion = std::function<void(const HttpResponse&)>;

  /// The client of `world` (made on first use, see World::Service).
  static HttpClient& Of(World& world);
  explicit HttpClient(World& world);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// Starts a transfer; `done` runs on the main loop when it ends, unless it was cancelled or
  /// the world shut down first. Returns an id for Cancel.
  int Send(HttpRequest request, Completion done);
  int Get(const std::string& url, Completion done);
  int PostText(const std::string& url, const std::string& body, const std::string& contentType, Completion done);
  int PostForm(const std::string& url, const HttpFields& fields, Completion done);
  /// Ends a transfer without calling its completion.
  void Cancel(int id);
  size_t inFlight() const;
  /// The transfers under way, in start order.
  std::vector<HttpTransferProgress> Progress() const;
  /// Sees every transfer that ends (on the main loop, before its completion); null removes it.
  void SetObserver(std::function<void(const HttpRequest&, const HttpResponse&)> observer);

  /// Runs one transfer to its end on the calling thread, waiting at most `timeoutMs`.
  static HttpResponse SendBlocking(HttpRequest request, long timeoutMs);

 private:
  struct Transfer;
  void Poll();
  /// Moves the transfers that ended into `finished`.
  void Collect(std::vector<std::unique_ptr<Transfer>>& finished);

  World& world_;
  int serviceId_ = 0;
  void* multi_ = nullptr;
  int nextId_ = 1;
  std::map<int, std::unique_ptr<Transfer>> transfers_;
  std::function<void(const HttpRequest&, const HttpResponse&)> observer_;
};

}  // namespace pel
