#pragma once
// The seven calls of the operator's backend: each reads its request envelope, answers from the
// database in one transaction and writes a result envelope. A call that fails changes nothing.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "servers/backend/CatalogRecords.h"
#include "servers/backend/ContentUrls.h"
#include "servers/backend/Database.h"

namespace pel::backend_server {

/// An HTTP status and the result envelope that goes with it.
struct CallAnswer {
  int status = 200;
  std::string body;
};

class BackendCalls {
 public:
  BackendCalls(Database& database, ContentUrls urls) : database_(database), urls_(std::move(urls)) {}

  /// The call paths, as they follow the "/wireless" prefix ("/ar/gainCoupon", ...).
  static std::vector<std::string> Paths();
  /// Whether the call at `path` (one of Paths()) only reads, so it never waits for a writer.
  static bool OnlyReads(const std::string& path);
  /// Answers `body` posted to `path` (one of Paths()): 200, or 400 for a body that is not the
  /// call's request, 404 for an unknown id, 500 for a database fault.
  CallAnswer Answer(const std::string& path, const std::string& body);

  /// The answer to a request that reached no call (unknown path, oversized body, ...).
  static CallAnswer Failure(int status, const std::string& errMsg);

 private:
  /// Read on the first call, when the database has been seeded; a failed read is tried again.
  const CatalogRecords& Records(Transaction& tx);

  Database& database_;
  ContentUrls urls_;
  std::once_flag recordsRead_;
  std::unique_ptr<CatalogRecords> records_;
};

}  // namespace pel::backend_server
