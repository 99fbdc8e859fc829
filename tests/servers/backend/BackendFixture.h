#pragma once
// The backend server run in-process on a free loopback port over a fresh database, and the
// small seed most tests use.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/json/JsonValue.h"
#include "servers/backend/BackendServer.h"

namespace pel::backend_server::test {

/// One HTTP answer; `json` is set when the body is JSON.
struct HttpAnswer {
  int status = 0;
  std::string body;
  std::string contentType;
  std::optional<JsonValue> json;
};

/// The value at `path` in the answer's JSON ("resultData.modelList.0.modelId"); null when absent.
const JsonValue& At(const HttpAnswer& answer, const std::string& path);

/// Writes the test seed into `dir`: airport "TST", floor "F1", model 7 with scenes 71 (props,
/// coupons 11 and 12) and 72 (target); coupon stocks 11: 5, 12: 1, 13: 0, 14: 3 (held by
/// "holder"), 15: 5; store 5 (object "Shop_A", coupons 11 and 14).
void WriteTestSeed(const std::filesystem::path& dir);

/// A request envelope for `request` (a JSON object text) from the user `uid`.
std::string Envelope(const std::string& uid, const std::string& request, const std::string& requestId = "rq-1");

class RunningBackend {
 public:
  /// Starts the server (port 0 unless set) and serves on a thread; fails the test if it cannot start.
  explicit RunningBackend(BackendOptions options);
  ~RunningBackend();

  HttpAnswer Post(const std::string& path, const std::string& body) const;
  HttpAnswer Get(const std::string& path) const;
  /// Posts a request envelope from `uid` to "/wireless" + `path`.
  HttpAnswer Call(const std::string& path, const std::string& uid, const std::string& request) const;

  BackendServer& server() { return server_; }
  bool started() const { return started_; }

 private:
  BackendServer server_;
  bool started_ = false;
  std::thread thread_;
};

/// A temporary folder with the test seed, a content folder and room for the database.
class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  /// Options over this test's folders, with a free port.
  BackendOptions Options() const;
  /// Starts a server, replacing one already running.
  RunningBackend& Start(const BackendOptions& options);
  RunningBackend& Start() { return Start(Options()); }

  std::filesystem::path dir_;
  std::unique_ptr<RunningBackend> backend_;
};

}  // namespace pel::backend_server::test
