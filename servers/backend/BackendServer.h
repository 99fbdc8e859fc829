#pragma once
// The backend stand-in as an HTTP service: the seven calls, each at "/wireless" + its path and at
// its bare path (the desktop debug form), and the content folder below "/content/".
#include <memory>
#include <string>

#include "servers/backend/BackendOptions.h"

namespace pel::backend_server {

class BackendServer {
 public:
  explicit BackendServer(BackendOptions options);
  ~BackendServer();

  /// Opens (on first start: creates and seeds) the database and binds the port; false with
  /// `error` set when either fails.
  bool Start(std::string& error);
  /// The bound port (the chosen one for port 0); valid after Start.
  int port() const;
  /// "http://<bind address>:<port>".
  std::string listenUrl() const;
  /// The base of content URLs in answers.
  std::string publicUrl() const;
  /// Serves requests until Stop, on a pool of threads; false when serving could not begin.
  bool Run();
  /// Ends Run; safe from any thread, also before Run has begun.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pel::backend_server
