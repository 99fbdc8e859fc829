// The backend stand-in under a crowd of grants, over loopback and bounded in time: 64 clients
// granting one coupon to ever new users for 30 s while 16 read the scene list. Every grant
// answered "success" must be one row of the ledger and the stock never below zero (never
// over-granted), no answer may be a 5xx, and the process's peak memory is reported. One benchmark
// run once; what it found follows the table, and the program fails when it was not sound.
// Usage: backend_grant_load [benchmark flags] [SECONDS]   (default 30)
#include <sqlite3.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/LoadBench.h"
#include "bench/LoopbackClients.h"
#include "servers/backend/BackendServer.h"

namespace {

using pel::bench::LoopbackConnection;

// The server closes a connection after its 1,000th request; a client opens a fresh one before,
// so that a failed transfer is a fault rather than that close.
constexpr long kCallsPerConnection = 1000;

std::string Envelope(const std::string& uid, const std::string& request) {
  return R"({"header":{"appId":"pelorin","requestId":"rq","token":"t","uid":")" + uid + R"("},"request":)" + request + "}";
}

/// One integer of a query on the database file.
long long Count(const std::string& db, const std::string& sql) {
  sqlite3* handle = nullptr;
  long long value = -1;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
      value = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(handle);
  return value;
}

/// What the crowd's calls were answered.
struct Tally {
  std::atomic<long> granted{0}, refused{0}, serverErrors{0}, failed{0}, sceneLists{0};
};

/// 64 clients granting `coupon` to ever new users beside 16 reading the scene list, for `seconds`.
void Crowd(int port, int coupon, double seconds, Tally& tally) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> clients;
  for (int c = 0; c < 64; ++c) {
    clients.emplace_back([&, c] {
      auto connection = std::make_unique<LoopbackConnection>(port);
      for (long n = 0; !stop; ++n) {
        if (n > 0 && n % kCallsPerConnection == 0) connection = std::make_unique<LoopbackConnection>(port);
        const std::string uid = "load-" + std::to_string(c) + "-" + std::to_string(n);
        std::string answer;
        int status = 0;
        const std::string grant = R"({"couponIds":[)" + std::to_string(coupon) + R"(],"sceneId":101})";
        if (!connection->Call("/ar/gainCoupon", Envelope(uid, grant), status, answer)) {
          ++tally.failed;
          connection = std::make_unique<LoopbackConnection>(port);
          continue;
        }
        if (status >= 500) ++tally.serverErrors;
        if (answer.find(R"("gainResult":"success")") != std::string::npos) {
          ++tally.granted;
        } else {
          ++tally.refused;
        }
      }
    });
  }
  for (int r = 0; r < 16; ++r) {
    clients.emplace_back([&] {
      auto connection = std::make_unique<LoopbackConnection>(port);
      for (long n = 0; !stop; ++n) {
        if (n > 0 && n % kCallsPerConnection == 0) connection = std::make_unique<LoopbackConnection>(port);
        std::string answer;
        int status = 0;
        if (!connection->Call("/ar/querySceneListByModel", Envelope("reader", R"({"modelId":1})"), status, answer)) {
          ++tally.failed;
          connection = std::make_unique<LoopbackConnection>(port);
          continue;
        }
        if (status >= 500) ++tally.serverErrors;
        ++tally.sceneLists;
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : clients) t.join();
}

/// The grants beside the readers for `seconds` on a server of its own; `sound` is false unless
/// the ledger, the stock and the answers agree.
void GrantLoad(benchmark::State& state, double seconds, bool& sound) {
  std::string pattern = (std::filesystem::temp_directory_path() / "pelorin-grant-load-XXXXXX").string();
  const std::filesystem::path dir = mkdtemp(pattern.data());
  pel::backend_server::BackendOptions options;
  options.port = 0;
  options.db = (dir / "load.sqlite").string();
  options.seed = PELORIN_SAMPLE_SEED;
  options.content = (dir / "content").string();
  pel::backend_server::BackendServer server(options);
  std::string error;
  if (!server.Start(error)) {
    std::filesystem::remove_all(dir);
    return state.SkipWithError(error.c_str());
  }
  std::thread serving([&] { server.Run(); });
  const int coupon = 1006;
  const long long stock = Count(options.db, "SELECT stock FROM coupons WHERE couponId = " + std::to_string(coupon));
  const long long ledgerBefore = Count(options.db, "SELECT COUNT(*) FROM grants WHERE couponId = " + std::to_string(coupon));

  Tally tally;
  Crowd(server.port(), coupon, seconds, tally);
  server.Stop();
  serving.join();

  const long long ledger =
      Count(options.db, "SELECT COUNT(*) FROM grants WHERE couponId = " + std::to_string(coupon)) - ledgerBefore;
  const long long left = Count(options.db, "SELECT stock FROM coupons WHERE couponId = " + std::to_string(coupon));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  sound = ledger == tally.granted && tally.granted <= stock && left == stock - tally.granted && tally.serverErrors == 0;
  const double peakMiB = static_cast<double>(usage.ru_maxrss) / 1024;
  state.counters["stock"] = static_cast<double>(stock);
  state.counters["granted"] = static_cast<double>(tally.granted);
  state.counters["refused"] = static_cast<double>(tally.refused);
  state.counters["ledger_rows"] = static_cast<double>(ledger);
  state.counters["stock_left"] = static_cast<double>(left);
  state.counters["scene_lists"] = static_cast<double>(tally.sceneLists);
  state.counters["server_errors"] = static_cast<double>(tally.serverErrors);
  state.counters["failed_transfers"] = static_cast<double>(tally.failed);
  state.counters["peak_memory_mib"] = peakMiB;
  state.SetLabel(sound ? "never over-granted" : "WRONG");
  pel::bench::SayAfterTable(
      "64 clients granting coupon %d (stock %lld) for %.0f s beside 16 scene-list readers: %ld granted, %ld refused, "
      "%lld new ledger rows, stock left %lld, %ld scene lists, %ld 5xx, %ld failed transfers: %s",
      coupon, stock, seconds, tally.granted.load(), tally.refused.load(), ledger, left, tally.sceneLists.load(),
      tally.serverErrors.load(), tally.failed.load(), sound ? "never over-granted" : "WRONG");
  pel::bench::SayAfterTable("peak memory of the process (server and clients): %.0f MiB", peakMiB);
  std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 30;
  bool sound = false;
  pel::bench::RegisterLoad("CouponGrantsBesideReaders/seconds:" + std::to_string(static_cast<int>(seconds)),
                           [&](benchmark::State& state) { GrantLoad(state, seconds, sound); });
  pel::bench::RunLoads();
  return sound ? 0 : 1;
}
