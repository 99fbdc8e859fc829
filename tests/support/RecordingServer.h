#pragma once
// A loopback HTTP peer that keeps every request it receives, answers each POST with one fixed
// text and each GET with 404.
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace pel::test {

class RecordingServer {
 public:
  struct Received {
    std::string method;
    std::string path;
    std::string body;
  };
  /// Listens on a free loopback port and answers every POST with `answer` (JSON, status 200).
  explicit RecordingServer(std::string answer);
  ~RecordingServer();
  RecordingServer(const RecordingServer&) = delete;
  RecordingServer& operator=(const RecordingServer&) = delete;

  /// "http://127.0.0.1:PORT".
  const std::string& base() const { return base_; }
  /// What arrived so far, in arrival order.
  std::vector<Received> received() const;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::string base_;
  mutable std::mutex mutex_;
  std::vector<Received> received_;
};

}  // namespace pel::test
