#pragma once
// A world whose positioning client talks to the real server stand-in over loopback (in this
// process, on free ports), with the package's static state back at its start values.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/json/JsonValue.h"
#include "servers/positioning/VpsServer.h"
#include "tests/support/TestWorld.h"

namespace pel::test {

/// The server stand-in run on three free loopback ports until destroyed.
class VpsPeer {
 public:
  explicit VpsPeer(vps_server::VpsOptions options = {});
  ~VpsPeer();
  vps_server::VpsServer& server() { return *server_; }
  /// The requests received at `path`, oldest first.
  std::vector<vps_server::ReceivedRequest> At(const std::string& path) const;

 private:
  std::unique_ptr<vps_server::VpsServer> server_;
  std::thread thread_;
};

/// A loopback server answering each path with a fixed status and body, recording the bodies.
class ScriptedPeer {
 public:
  ScriptedPeer();
  ~ScriptedPeer();
  void Answer(const std::string& path, int status, std::string body, std::string contentType = "application/json");
  /// Answers 200 with what `make` returns for the request's body.
  void AnswerWith(const std::string& path, std::function<std::string(const std::string& body)> make,
                  std::string contentType = "application/protobuf");
  std::string url(const std::string& path) const;
  std::vector<std::string> BodiesAt(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class PositioningTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  /// Ticks the world in real time until `condition` holds; false after `timeoutMs`.
  bool RunUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
  /// Runs the world for about `ms` of real time.
  void RunFor(int ms);
  /// Points every server address at `peer`.
  void UsePeer(VpsPeer& peer);
  /// Peers live until after the world, whose HTTP client holds connections to them open.
  VpsPeer& StartPeer(vps_server::VpsOptions options = {});
  ScriptedPeer& StartScripted();
  World& world() { return *world_; }

  std::filesystem::path dir_;
  std::unique_ptr<World> world_;
  std::vector<std::unique_ptr<VpsPeer>> peers_;
  std::vector<std::unique_ptr<ScriptedPeer>> scripted_;
};

/// The parsed JSON body, and its member names in order.
JsonValue ParseBody(const std::string& body);
std::vector<std::string> MemberNames(const JsonValue& object);
/// Puts every field of the positioning package back to its start value.
void RestorePositioningStartValues();

}  // namespace pel::test
