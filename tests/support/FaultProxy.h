#pragma once
// A loopback HTTP proxy in front of one server: requests pass through unchanged, except those
// whose path ends with a fault's suffix, which get the fault's answer or the server's answer
// rewritten, late, cut short or stalled half-way. For tests of what a client does with a
// misbehaving server; every pause is bounded, so the proxy always stops.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace pel::test {

class FaultProxy {
 public:
  struct Fault {
    /// Answered without asking the server; 0: the server's answer goes back.
    int status = 0;
    std::string body;
    /// Applied to the body the server answered (when `status` is 0).
    std::function<std::string(const std::string&)> rewrite;
    /// The first this many requests meet the fault, later ones pass; -1: all.
    int times = -1;
    /// Seconds before the answer starts (a server that hangs).
    double delaySeconds = 0;
    /// Only this many bytes of the body go out, then the connection is closed, the head still
    /// giving the whole length (a transfer cut short); -1: all.
    long cutAfter = -1;
    /// With `cutAfter`: the rest follows after this many seconds instead of never (a stall).
    double stallSeconds = 0;
    /// The share of requests that meet the fault, drawn with a fixed seed; the others pass.
    double share = 1;
  };

  /// Listens on a free loopback port; requests fail (502) until SetServer.
  FaultProxy();
  ~FaultProxy();
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  /// "http://127.0.0.1:PORT" of the server behind.
  void SetServer(const std::string& base);
  void Add(const std::string& pathSuffix, Fault fault);
  /// Requests to `pathSuffix` pass again.
  void Remove(const std::string& pathSuffix);
  /// "http://127.0.0.1:PORT".
  const std::string& base() const { return base_; }
  /// Requests that met the fault of `pathSuffix`.
  int Hits(const std::string& pathSuffix) const;

 private:
  struct Entry {
    Fault fault;
    int hits = 0;
  };
  /// The fault a request to `path` meets now, counted; null when it passes.
  std::optional<Fault> Meet(const std::string& path);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::string base_;
  mutable std::mutex mutex_;
  std::string upstream_;
  std::map<std::string, Entry> faults_;
  std::mt19937 random_{7};
};

}  // namespace pel::test
