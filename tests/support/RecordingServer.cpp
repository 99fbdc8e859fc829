/*
 * Runs an httplib server on its own thread and stores each request before answering it, so a
 * client that has its answer can already find the request in received().
 */
#include "tests/support/RecordingServer.h"

#include <httplib.h>

namespace pel::test {

RecordingServer::RecordingServer(std::string answer) : server_(std::make_unique<httplib::Server>()) {
  // Handlers run on the server's worker threads, so received_ is touched only under mutex_.
  server_->Post(".*", [this, answer](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(mutex_);
      received_.push_back({"POST", req.path, req.body});
    }
    res.set_content(answer, "application/json");
  });
  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(mutex_);
      received_.push_back({"GET", req.path, {}});
    }
    res.status = 404;
  });
  // One request per connection, so stopping never waits on an idle keep-alive.
  server_->set_keep_alive_max_count(1);
  // Binding first makes the port known before the thread starts.
  int port = server_->bind_to_any_port("127.0.0.1");
  base_ = "http://127.0.0.1:" + std::to_string(port);
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::yield();
}

RecordingServer::~RecordingServer() {
  // stop makes listen_after_bind return, which lets join finish.
  server_->stop();
  thread_.join();
}

std::vector<RecordingServer::Received> RecordingServer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

}  // namespace pel::test
