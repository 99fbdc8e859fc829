#pragma once
// scripts/vps-cluster run by a test on loopback ports of its choosing until Interrupt, with what
// the script printed about its processes.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace pel::test {

struct ClusterReplica {
  /// "http://127.0.0.1:PORT" of its positioning, map-id and log-collector ports.
  std::string positioning, mapId, log;
  int pid = 0;
};

class VpsCluster {
 public:
  /// Starts `replicas` replicas with `options` after "--"; front() is empty when it did not come up.
  VpsCluster(const std::string& script, const std::string& buildDir, int replicas, const std::filesystem::path& runDir,
             const std::vector<std::string>& options = {});
  /// Ctrl-C; the script's exit status.
  int Interrupt();
  std::string errors() { return script_->Errors(); }

  /// "http://127.0.0.1:BASE", the positioning port of the front.
  const std::string& front() const { return front_; }
  int base() const { return base_; }
  const std::string& redis() const { return redis_; }
  const std::vector<ClusterReplica>& replicas() const { return replicas_; }

 private:
  std::unique_ptr<ChildProcess> script_;
  std::string front_;
  int base_ = 0;
  std::string redis_;
  std::vector<ClusterReplica> replicas_;
};

}  // namespace pel::test
