/*
 * Runs HTTP transfers on libcurl: a multi handle carries the asynchronous ones, a lone easy handle
 * the blocking one. Send files a configured Transfer under its id, and the frame service set up by
 * the constructor calls Poll, which lets curl move data, takes ended transfers out through Collect
 * and then runs observer and completion. The answer gathers inside the Transfer, and curl holds
 * raw pointers into it, so the object must stay at its address until its handle has left curl.
 */
#include "engine/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "engine/core/Guarded.h"
#include "engine/core/World.h"

namespace pel {
namespace {

// curl needs its global set-up before other use. SendBlocking and FormEncode need no client and
// may come first, on another thread, so each entry point calls this and call_once lets one of them
// do the work.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

/// How long a held frame waits on the sockets before it looks at the clock again.
constexpr int kHeldPollMs = 10;

// The body arrives in pieces, appended by length so that zero bytes survive. Returning less than
// was given would make curl abort the transfer.
size_t CollectBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// curl hands over one header line per call, the status line and the closing blank line included;
// those have no colon and are passed over. Splitting at the first colon keeps later ones in the
// value: "Date: 10:20" gives "Date" and "10:20".
size_t CollectHeader(char* data, size_t size, size_t count, void* user) {
  std::string line(data, size * count);
  auto colon = line.find(':');
  if (colon != std::string::npos) {
    auto trim = [](std::string s) {
      s.erase(0, s.find_first_not_of(" \t"));
      // For text of nothing but blanks the search gives npos, and npos + 1 wraps to 0, so the
      // whole string is erased.
      s.erase(s.find_last_not_of(" \t\r\n") + 1);
      return s;
    };
    static_cast<HttpResponse*>(user)->headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
  }
  return size * count;
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has. The
  // casts matter since tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string HttpResponse::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoreCase(key, name)) return value;
  }
  return {};
}

std::string FormEncode(const HttpFields& fields) {
  GlobalInit();
  std::string out;
  for (const auto& [key, value] : fields) {
    // Both halves are escaped before joining, so separators inside a value cannot split a field:
    // {"a b", "1&2"} becomes "a%20b=1%262". A failed escape counts as empty text.
    char* k = curl_easy_escape(nullptr, key.c_str(), static_cast<int>(key.size()));
    char* v = curl_easy_escape(nullptr, value.c_str(), static_cast<int>(value.size()));
    if (!out.empty()) out += '&';
    out += std::string(k ? k : "") + "=" + (v ? v : "");
    curl_free(k);
    curl_free(v);
  }
  return out;
}

/// One easy handle with everything it points at; freed when the transfer ends in any way.
struct HttpClient::Transfer {
  explicit Transfer(HttpRequest r) : request(std::move(r)), easy(curl_easy_init()) {}
  // An asynchronous transfer must be taken off the multi handle before it is destroyed, as the
  // easy handle is cleaned up here.
  ~Transfer() {
    if (headerList) curl_slist_free_all(headerList);
    if (easy) curl_easy_cleanup(easy);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  void Configure() {
    char* buffer = errorText;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // Keeps curl from using signals for its time-outs, which would disturb a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Kept-alive connections would otherwise wait on the peer's delayed acknowledgement.
    curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, buffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &response);
    if (request.timeoutMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kHttpConnectTimeoutMs);
    // A stopped peer or a stalled body would otherwise hold the transfer for ever.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Zero would switch the stall check off, so anything below 1 is raised to 1 second.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, request.stallSeconds));
    if (request.method == "POST") {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      // curl keeps this pointer without copying the bytes, so request.body must not change while
      // the transfer runs. The explicit size lets the body hold zero bytes.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else if (request.method != "GET") {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    // Without this curl would send "Expect: 100-continue" and wait on large bodies.
    headerList = curl_slist_append(headerList, "Expect:");
    for (const auto& [key, value] : request.headers) headerList = curl_slist_append(headerList, (key + ": " + value).c_str());
    // The list is not copied either; it is freed only in the destructor.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
  }

  // Only a failed transfer is a network error. An answer of 404 ends with CURLE_OK, so it keeps
  // networkError false and status 404.
  void Finish(CURLcode code) {
    if (code != CURLE_OK) {
      response.networkError = true;
      // curl's detailed message is preferred; the zero-filled buffer shows when it wrote none, and
      // the general text for the code is used.
      response.error = errorText[0] ? errorText : curl_easy_strerror(code);
      response.status = 0;
      return;
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;
  }

  HttpRequest request;
  CURL* easy;
  curl_slist* headerList = nullptr;
  HttpResponse response;
  Completion done;
  int id = 0;
  char errorText[CURL_ERROR_SIZE] = {};
};

HttpClient& HttpClient::Of(World& world) { return world.Service<HttpClient>(); }

HttpClient::HttpClient(World& world) : world_(world) {
  GlobalInit();
  multi_ = curl_multi_init();
  serviceId_ = world_.AddFrameService([this] { Poll(); });
}

// The frame service goes first because it holds `this`. Then each easy handle leaves the multi
// handle before it is freed, and the multi handle is cleaned up last. Completions still pending
// are dropped unrun.
HttpClient::~HttpClient() {
  world_.RemoveFrameService(serviceId_);
  for (auto& [id, transfer] : transfers_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer->easy);
  transfers_.clear();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

int HttpClient::Send(HttpRequest request, Completion done) {
  auto transfer = std::make_unique<Transfer>(std::move(request));
  transfer->done = std::move(done);
  int id = nextId_++;
  if (!transfer->easy) {
    transfer->Finish(CURLE_FAILED_INIT);
    HttpResponse failed = transfer->response;
    // The completion is posted rather than called, so it does not run inside Send before the
    // caller has the id. The response is copied because the Transfer ends with this call.
    world_.mainThreadQueue().Post([failed, cb = std::move(transfer->done)] {
      if (cb) cb(failed);
    });
    return id;
  }
  transfer->id = id;
  transfer->Configure();
  // The id travels with the easy handle, so Collect can find the map entry from curl's message.
  curl_easy_setopt(transfer->easy, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
  curl_multi_add_handle(static_cast<CURLM*>(multi_), transfer->easy);
  // Moving the unique_ptr leaves the Transfer itself in place, so the pointers given to curl stay
  // valid.
  transfers_[id] = std::move(transfer);
  return id;
}

int HttpClient::Get(const std::string& url, Completion done) {
  HttpRequest r;
  r.url = url;
  return Send(std::move(r), std::move(done));
}

int HttpClient::PostText(const std::string& url, const std::string& body, const std::string& contentType,
                         Completion done) {
  HttpRequest r;
  r.method = "POST";
  r.url = url;
  r.body = body;
  r.headers = {{"Content-Type", contentType}};
  return Send(std::move(r), std::move(done));
}

int HttpClient::PostForm(const std::string& url, const HttpFields& fields, Completion done) {
  return PostText(url, FormEncode(fields), "application/x-www-form-urlencoded", std::move(done));
}

// An id that is unknown or already collected is ignored.
void HttpClient::Cancel(int id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
  transfers_.erase(it);
}

size_t HttpClient::inFlight() const { return transfers_.size(); }

std::vector<HttpTransferProgress> HttpClient::Progress() const {
  std::vector<HttpTransferProgress> out;
  for (const auto& [id, transfer] : transfers_) {
    // Stays -1 when curl does not know the length, for instance with a chunked body.
    curl_off_t expected = -1;
    curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    out.push_back({transfer->request.method, transfer->request.url, static_cast<int64_t>(transfer->response.body.size()),
                   static_cast<int64_t>(expected)});
  }
  return out;
}

void HttpClient::SetObserver(std::function<void(const HttpRequest&, const HttpResponse&)> observer) {
  observer_ = std::move(observer);
}

void HttpClient::Poll() {
  if (transfers_.empty()) return;
  auto* multi = static_cast<CURLM*>(multi_);
  // Owns the ended transfers while handlers run, so a handler may send or cancel without
  // disturbing this walk.
  std::vector<std::unique_ptr<Transfer>> finished;
  // With simulated time the frame waits for every transfer under way, so an answer always
  // arrives in the frame that asked, however long the peer takes.
  for (;;) {
    int running = 0;
    curl_multi_perform(multi, &running);
    Collect(finished);
    if (transfers_.empty() || !world_.time().MayWait()) break;
    // Returns early when a socket has something to do, so the limit is only the longest wait of
    // one round.
    curl_multi_poll(multi, nullptr, 0, kHeldPollMs, nullptr);
  }
  // In start order, not in the order the peers happened to answer.
  std::sort(finished.begin(), finished.end(), [](const auto& a, const auto& b) { return a->id < b->id; });
  for (auto& transfer : finished) {
    if (observer_) Guarded("HTTP observer", [&] { observer_(transfer->request, transfer->response); });
    if (transfer->done) Guarded("HTTP completion", [&] { transfer->done(transfer->response); });
  }
}

void HttpClient::Collect(std::vector<std::unique_ptr<Transfer>>& finished) {
  auto* multi = static_cast<CURLM*>(multi_);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    void* tag = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &tag);
    auto it = transfers_.find(static_cast<int>(reinterpret_cast<intptr_t>(tag)));
    if (it == transfers_.end()) continue;
    // The result is read before the handle is removed, because removal makes curl's message
    // invalid.
    it->second->Finish(message->data.result);
    curl_multi_remove_handle(multi, it->second->easy);
    finished.push_back(std::move(it->second));
    transfers_.erase(it);
  }
}

// Uses neither the multi handle nor the observer, so it works without a client or a running main
// loop.
HttpResponse HttpClient::SendBlocking(HttpRequest request, long timeoutMs) {
  GlobalInit();
  // Replaces whatever limit the request carried; 0 would leave only the connect and stall limits.
  request.timeoutMs = timeoutMs;
  Transfer transfer(std::move(request));
  if (!transfer.easy) {
    transfer.Finish(CURLE_FAILED_INIT);
    return transfer.response;
  }
  transfer.Configure();
  transfer.Finish(curl_easy_perform(transfer.easy));
  return transfer.response;
}

}  // namespace pel
