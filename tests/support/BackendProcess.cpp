/*
 * Starts the backend program with its database in the given folder and learns its address from the
 * first line it prints.
 */
#include "tests/support/BackendProcess.h"

namespace pel::test {

BackendProcess::BackendProcess(const std::filesystem::path& dir, const std::string& contentDir, int port)
    : process_(PELORIN_BACKEND_BIN, {"--port", std::to_string(port), "--db", (dir / "backend.sqlite").string(),
                                     "--seed", PELORIN_SAMPLE_SEED, "--content", contentDir}) {
  std::string line;
  const std::string prefix = "pelorin-backend listening on ";
  // base_ stays empty if no line comes within 10 s or if the line starts differently.
  if (process_.ReadLine(line, 10000) && line.rfind(prefix, 0) == 0) base_ = line.substr(prefix.size());
}

}  // namespace pel::test
