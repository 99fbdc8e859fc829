/*
 * Answers GET and POST requests on a loopback port by forwarding them to the address given to
 * SetServer and bending the answers on the way. The handler first asks Meet for a fault: a fixed
 * status is answered without a fetch, otherwise the upstream answer is fetched, rewritten if asked
 * and passed on whole or through SendShaped. Requests are handled on other threads than the
 * test's, so mutex_ guards the fault table, the upstream address and the random generator.
 */
#include "tests/support/FaultProxy.h"

#include <httplib.h>

#include <chrono>
#include <memory>

namespace pel::test {
namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

/// The body sent a piece at a time: cut after `cutAfter` bytes, or paused there for the stall.
void SendShaped(httplib::Response& res, const FaultProxy::Fault& fault, std::string body, const std::string& type) {
  auto bytes = std::make_shared<std::string>(std::move(body));
  const size_t cut = static_cast<size_t>(fault.cutAfter);
  const double stall = fault.stallSeconds;
  // The library calls this again from the new offset until the announced length is out. With 100
  // bytes, cutAfter 40 and no stall, the first call writes bytes 0 to 40 and the second returns
  // false, which drops the connection; with a stall the second call sleeps, then writes 40 to 100.
  res.set_content_provider(bytes->size(), type, [bytes, cut, stall](size_t offset, size_t length, httplib::DataSink& sink) {
    if (offset == cut && stall > 0) std::this_thread::sleep_for(std::chrono::duration<double>(stall));
    const size_t end = offset < cut ? std::min(offset + length, cut) : offset + length;
    if (offset >= cut && stall <= 0) return false;
    return sink.write(bytes->data() + offset, end - offset);
  });
}

}  // namespace

FaultProxy::FaultProxy() : server_(std::make_unique<httplib::Server>()) {
  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    const std::optional<Fault> fault = Meet(req.path);
    if (fault && fault->delaySeconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(fault->delaySeconds));
    if (fault && fault->status != 0) {
      res.status = fault->status;
      res.set_content(fault->body, "application/octet-stream");
      return;
    }
    std::string upstream;
    {
      std::lock_guard lock(mutex_);
      upstream = upstream_;
    }
    httplib::Client client(upstream);
    const std::string type = req.get_header_value("Content-Type");
    httplib::Result answer = req.method == "POST" ? client.Post(req.target, req.body, type) : client.Get(req.target);
    if (!answer) {
      res.status = 502;
      return;
    }
    res.status = answer->status;
    std::string body = fault && fault->rewrite ? fault->rewrite(answer->body) : answer->body;
    // The cut counts bytes of the rewritten body, since the rewrite has already run.
    if (fault && fault->cutAfter >= 0) return SendShaped(res, *fault, std::move(body), answer->get_header_value("Content-Type"));
    res.set_content(body, answer->get_header_value("Content-Type"));
  };
  server_->Get(".*", handle);
  server_->Post(".*", handle);
  // One request per connection, so stopping never waits on an idle keep-alive.
  server_->set_keep_alive_max_count(1);
  const int port = server_->bind_to_any_port("127.0.0.1");
  base_ = "http://127.0.0.1:" + std::to_string(port);
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::yield();
}

FaultProxy::~FaultProxy() {
  server_->stop();
  thread_.join();
}

void FaultProxy::SetServer(const std::string& base) {
  std::lock_guard lock(mutex_);
  upstream_ = base;
}

void FaultProxy::Add(const std::string& pathSuffix, Fault fault) {
  std::lock_guard lock(mutex_);
  // Adding a suffix again replaces its fault and restarts its count at 0.
  faults_[pathSuffix] = {std::move(fault), 0};
}

void FaultProxy::Remove(const std::string& pathSuffix) {
  std::lock_guard lock(mutex_);
  faults_.erase(pathSuffix);
}

int FaultProxy::Hits(const std::string& pathSuffix) const {
  std::lock_guard lock(mutex_);
  auto found = faults_.find(pathSuffix);
  return found == faults_.end() ? 0 : found->second.hits;
}

std::optional<FaultProxy::Fault> FaultProxy::Meet(const std::string& path) {
  std::lock_guard lock(mutex_);
  for (auto& [suffix, entry] : faults_) {
    // Suffixes are tried in map order, and a fault that is used up or loses the draw lets a later
    // matching one apply. With times 2, the third request finds hits at 2 and moves on.
    if (!EndsWith(path, suffix) || (entry.fault.times >= 0 && entry.hits >= entry.fault.times)) continue;
    if (entry.fault.share < 1 && std::uniform_real_distribution<double>(0, 1)(random_) >= entry.fault.share) continue;
    ++entry.hits;
    return entry.fault;
  }
  return std::nullopt;
}

}  // namespace pel::test
