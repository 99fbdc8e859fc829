#include "servers/backend/BackendServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/Debug.h"
#include "servers/backend/BackendCalls.h"
#include "servers/backend/BackendDatabase.h"
#include "servers/backend/ContentFolder.h"

namespace pel::backend_server {
namespace {

// Requests are a few hundred bytes; this only keeps a stray upload from filling the memory.
constexpr size_t kMaxBodyBytes = 1 << 20;

std::string UrlHost(const std::string& address) {
  return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

// A wildcard address is not one a client can use; the same machine reaches it on loopback.
std::string ReachableHost(const std::string& bind) {
  return bind == "0.0.0.0" || bind == "::" ? "127.0.0.1" : UrlHost(bind);
}

void Send(httplib::Response& res, const CallAnswer& answer) {
  res.status = answer.status;
  res.set_content(answer.body, "application/json");
}

std::string ErrorText(const httplib::Request& req, int status) {
  switch (status) {
    case 404: return "no call at " + req.method + " " + req.path;
    case 413: return "the body is larger than " + std::to_string(kMaxBodyBytes) + " bytes";
    default: return "the request failed with HTTP status " + std::to_string(status);
  }
}

}  // namespace

struct BackendServer::Impl {
  explicit Impl(BackendOptions o) : options(std::move(o)), content(options.content) {}
  void Route();

  BackendOptions options;
  ContentFolder content;
  std::unique_ptr<Database> database;
  std::unique_ptr<BackendCalls> calls;
  httplib::Server http;
  int port = 0;
};

void BackendServer::Impl::Route() {
  for (const std::string& path : BackendCalls::Paths()) {
    auto answer = [this, path](const httplib::Request& req, httplib::Response& res) {
      Send(res, calls->Answer(path, req.body));
    };
    http.Post("/wireless" + path, answer);
    http.Post(path, answer);
  }
  http.Get("/content/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
    std::optional<ContentFile> file = content.Read(req.matches[1]);
    if (!file) {
      res.status = 404;
      res.set_content("no such content\n", "text/plain");
      return;
    }
    res.set_content(file->bytes, file->contentType);
  });
  // Failures that reached no handler (unknown path, oversized body) still get a result envelope.
  http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    Send(res, BackendCalls::Failure(res.status, ErrorText(req, res.status)));
    return httplib::Server::HandlerResponse::Handled;
  }));
  http.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
    Debug::LogError("backend: " + req.path + " failed with an exception");
    Send(res, BackendCalls::Failure(500, "the backend failed"));
  });
  http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    Debug::Log("backend: " + req.method + " " + req.path + " " + std::to_string(res.status));
  });
  http.set_payload_max_length(kMaxBodyBytes);
  // The library's default shares the port with any later listener (SO_REUSEPORT), so a second
  // server would silently take half the requests; reusing the address only eases restarts.
  http.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
}

BackendServer::BackendServer(BackendOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
  impl_->Route();
}

BackendServer::~BackendServer() = default;

bool BackendServer::Start(std::string& error) {
  const BackendOptions& o = impl_->options;
  impl_->database = OpenBackendDatabase(o.db, o.seed, error);
  if (!impl_->database) return false;
  const int port =
      o.port == 0 ? impl_->http.bind_to_any_port(o.bind) : (impl_->http.bind_to_port(o.bind, o.port) ? o.port : -1);
  if (port <= 0) {
    error = "cannot listen on " + UrlHost(o.bind) + ":" + std::to_string(o.port);
    return false;
  }
  impl_->port = port;
  impl_->calls = std::make_unique<BackendCalls>(*impl_->database, ContentUrls(publicUrl()));
  if (!std::filesystem::is_directory(o.content)) {
    Debug::LogWarning("backend: the content folder " + o.content + " does not exist (yet); /content/ answers 404");
  }
  return true;
}

int BackendServer::port() const { return impl_->port; }

std::string BackendServer::listenUrl() const {
  return "http://" + UrlHost(impl_->options.bind) + ":" + std::to_string(impl_->port);
}

std::string BackendServer::publicUrl() const {
  if (!impl_->options.publicUrl.empty()) return impl_->options.publicUrl;
  return "http://" + ReachableHost(impl_->options.bind) + ":" + std::to_string(impl_->port);
}

bool BackendServer::Run() {
  running_ = true;
  const bool served = stopRequested_ || impl_->http.listen_after_bind();
  running_ = false;
  return served;
}

void BackendServer::Stop() {
  stopRequested_ = true;
  // The listener can only be stopped once it runs; Run sees the request if it has not got there.
  while (running_ && !impl_->http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  impl_->http.stop();
}

}  // namespace pel::backend_server
