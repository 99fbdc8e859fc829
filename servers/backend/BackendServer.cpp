/*
 * Routes each HTTP request to a backend call or to the content folder and turns the outcome into a
 * response. Start opens the database, binds the port and then builds the call handler, whose
 * content URLs can depend on the bound port. Run hands control to the HTTP front, which calls back
 * into Quick and Answer. Answer dereferences the call handler, so Start has to succeed before Run.
 */
#include "servers/backend/BackendServer.h"

#include <filesystem>
#include <map>

#include "engine/core/Debug.h"
#include "servers/backend/BackendCalls.h"
#include "servers/backend/BackendDatabase.h"
#include "servers/backend/ContentFolder.h"
#include "servers/http/ByteRanges.h"
#include "servers/http/HttpFront.h"

namespace pel::backend_server {
namespace {

using http_server::ServerRequest;
using http_server::ServerResponse;

const std::string kContentPrefix = "/content/";

std::string UrlHost(const std::string& address) {
  return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

// A wildcard address is not one a client can use; the same machine reaches it on loopback.
std::string ReachableHost(const std::string& bind) {
  return bind == "0.0.0.0" || bind == "::" ? "127.0.0.1" : UrlHost(bind);
}

ServerResponse Envelope(const CallAnswer& answer) {
  return ServerResponse{answer.status, "application/json", answer.body, {}};
}

ServerResponse FailureEnvelope(int status, const std::string& why) {
  return Envelope(BackendCalls::Failure(status, why));
}

}  // namespace

struct BackendServer::Impl {
  explicit Impl(BackendOptions o)
      : options(std::move(o)),
        content(options.content),
        // Requests are a few hundred bytes; the body limit only keeps a stray upload from filling the memory.
        http(
            "backend", http_server::HttpFrontLimits{}, [this](const ServerRequest& r) { return Answer(r); },
            FailureEnvelope, [this](const ServerRequest& r) { return Quick(r); }) {
    // Both spellings map to the bare path, so Answer and Quick hand BackendCalls one form
    // whichever the client used.
    for (const std::string& path : BackendCalls::Paths()) {
      callPaths["/wireless" + path] = path;
      callPaths[path] = path;
    }
  }
  ServerResponse Answer(const ServerRequest& request);
  bool Quick(const ServerRequest& request) const;
  ServerResponse Content(const ServerRequest& request) const;

  // Order matters: content is initialised from options, and http, declared last, is destroyed
  // first, while the members its callbacks use still exist.
  BackendOptions options;
  ContentFolder content;
  std::map<std::string, std::string> callPaths;
  std::unique_ptr<Database> database;
  std::unique_ptr<BackendCalls> calls;
  http_server::HttpFront http;
};

ServerResponse BackendServer::Impl::Answer(const ServerRequest& request) {
  auto call = callPaths.find(request.path);
  // A known call path with another method falls through to the 404 below.
  if (request.method == "POST" && call != callPaths.end()) return Envelope(calls->Answer(call->second, request.body));
  if ((request.method == "GET" || request.method == "HEAD") && request.path.rfind(kContentPrefix, 0) == 0) {
    return Content(request);
  }
  return FailureEnvelope(404, "no call at " + request.method + " " + request.path);
}

// Reads answer from memory and the database's snapshot; a grant may wait for the writer before
// it and a content file for the disk, so those go to the workers.
bool BackendServer::Impl::Quick(const ServerRequest& request) const {
  auto call = callPaths.find(request.path);
  return request.method == "POST" && call != callPaths.end() && BackendCalls::OnlyReads(call->second);
}

ServerResponse BackendServer::Impl::Content(const ServerRequest& request) const {
  // Answer has checked the prefix, so the cut is in range: "/content/a/b.png" reads "a/b.png".
  std::optional<ContentFile> file = content.Read(request.path.substr(kContentPrefix.size()));
  if (!file) return ServerResponse{404, "text/plain", "no such content\n", {}};
  return http_server::BytesResponse(request, std::move(file->bytes), std::move(file->contentType));
}

BackendServer::BackendServer(BackendOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

BackendServer::~BackendServer() = default;

bool BackendServer::Start(std::string& error) {
  const BackendOptions& o = impl_->options;
  impl_->database = OpenBackendDatabase(o.db, o.seed, error);
  if (!impl_->database) return false;
  std::string why;
  if (!impl_->http.Bind(o.bind, o.port, why)) {
    error = "cannot listen on " + UrlHost(o.bind) + ":" + std::to_string(o.port);
    return false;
  }
  // Has to follow Bind: with port 0 the real port is known only now, and publicUrl() may write it
  // into the content URLs.
  impl_->calls = std::make_unique<BackendCalls>(*impl_->database, ContentUrls(publicUrl()));
  if (!std::filesystem::is_directory(o.content)) {
    Debug::LogWarning("backend: the content folder " + o.content + " does not exist (yet); /content/ answers 404");
  }
  return true;
}

int BackendServer::port() const { return impl_->http.port(); }

std::string BackendServer::listenUrl() const {
  return "http://" + UrlHost(impl_->options.bind) + ":" + std::to_string(port());
}

std::string BackendServer::publicUrl() const {
  if (!impl_->options.publicUrl.empty()) return impl_->options.publicUrl;
  return "http://" + ReachableHost(impl_->options.bind) + ":" + std::to_string(port());
}

bool BackendServer::Run() { return impl_->http.Run(); }

void BackendServer::Stop() { impl_->http.Stop(); }

}  // namespace pel::backend_server
