/*
 * Starts the cluster script and reads its output line by line to learn the replicas' addresses and
 * pids, the redis address and whether the front is up. A filled front_ marks success: while it is
 * empty the constructor tries another port, five times at most. Interrupt later sends SIGINT and
 * collects the exit status.
 */
#include "tests/support/VpsCluster.h"

#include <signal.h>

#include <regex>

#include "tests/support/Loopback.h"

namespace pel::test {

VpsCluster::VpsCluster(const std::string& script, const std::string& buildDir, int replicas,
                       const std::filesystem::path& runDir, const std::vector<std::string>& options) {
  // A port that was free a moment ago; the script says so when B+999 or B+100 is not.
  for (int attempt = 0; attempt < 5 && front_.empty(); ++attempt) {
    const int base = FreePort();
    // 64536 + 999 is 65535, the highest port there is.
    if (base > 64536) continue;
    std::vector<std::string> args = {std::to_string(replicas), "--port-base", std::to_string(base), "--run-dir",
                                     runDir.string(), "--build", buildDir, "--seconds", "300", "--"};
    args.insert(args.end(), options.begin(), options.end());
    script_ = std::make_unique<ChildProcess>(script, args);
    std::string line;
    const std::regex replica(R"(replica \d+ (\S+) (\S+) (\S+) \(pid (\d+))");
    const std::regex redis(R"(redis (redis://\S+) )");
    while (script_->ReadLine(line, 15000)) {
      std::smatch m;
      if (std::regex_search(line, m, replica)) replicas_.push_back({m[1], m[2], m[3], std::stoi(m[4])});
      if (std::regex_search(line, m, redis)) redis_ = m[1];
      if (line.rfind("vps-cluster: front ", 0) == 0) {
        front_ = "http://127.0.0.1:" + std::to_string(base);
        base_ = base;
      }
      if (line.find("Ctrl-C") != std::string::npos) break;
    }
    // Drops what a failed attempt reported, so its replicas do not mix with the next one's.
    if (front_.empty()) replicas_.clear();
  }
}

int VpsCluster::Interrupt() {
  script_->Signal(SIGINT);
  return script_->Wait(15000);
}

}  // namespace pel::test
