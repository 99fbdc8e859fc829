// pelorin-vps: the positioning server stand-in and log collector.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "engine/text/Nearest.h"
#include "servers/positioning/VpsServer.h"
#include "servers/positioning/visual/MapCommands.h"

// Runs the positioning server from the command line, or hands the arguments after "build-map" or
// "eval" to those commands. A waiter thread turns SIGINT or SIGTERM into a call of Stop, which
// ends Run on the main thread. The exit code is 2 for a bad command line, 1 when starting or
// serving fails, and otherwise 0.
int main(int argc, char** argv) {
  using namespace pel::vps_server;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "build-map") return RunBuildMap({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "eval") return RunEvaluation({args.begin() + 1, args.end()});
  ParsedVpsOptions parsed = ParseVpsOptions(args);
  if (parsed.help) {
    std::fputs(VpsUsage(), stdout);
    return 0;
  }
  if (!parsed.error.empty()) {
    std::fputs(pel::CommandLineError("pelorin-vps", parsed.error).c_str(), stderr);
    return 2;
  }

  // Blocked before any thread starts, so only the waiter below ever receives them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  VpsServer server(parsed.options);
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "pelorin-vps: %s\n", error.c_str());
    return 1;
  }
  std::printf("pelorin-vps listening on %s %s %s\n", server.positioningUrl().c_str(), server.mapIdUrl().c_str(),
              server.logUrl().c_str());
  // Into a pipe the line would stay in the buffer while Run blocks, and a program waiting to read
  // the ports would not see it.
  std::fflush(stdout);

  std::atomic<bool> signalled{false};
  std::thread waiter([&] {
    int signal = 0;
    sigwait(&signals, &signal);
    signalled = true;
    server.Stop();
  });
  const bool served = server.Run();
  // When Run ends by itself, the waiter still sits in sigwait and the join would not return
  // without this signal.
  if (!signalled) pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  return served ? 0 : 1;
}
