/*
 * Answers a backend call by looking its path up in a handler table, reading the request envelope
 * and running the handler inside one transaction. Handlers get a Call, which parses the typed
 * request and turns records into an Outcome, while Catalog and CouponLedger do the lookups and the
 * granting. Only an Outcome with status 200 is committed. Failures and successes alike leave
 * through ToAnswer as a result envelope. The catalog records are read once and shared by later
 * calls.
 */
#include "servers/backend/BackendCalls.h"

#include <map>
#include <optional>

#include "engine/core/Debug.h"
#include "engine/json/JsonRecord.h"
#include "servers/backend/Catalog.h"
#include "servers/backend/CouponLedger.h"
#include "servers/backend/Envelope.h"

namespace pel::backend_server {
namespace {

// A default Outcome is a success whose result is JSON null; failures keep that null, so the
// envelope has a result text in either case.
struct Outcome {
  int status = 200;
  std::string errMsg;
  /// JSON text.
  std::string resultData = "null";
};

Outcome Failed(int status, std::string errMsg) { return {status, std::move(errMsg)}; }

/// One call in progress: its transaction, the caller's header and the still unread request.
struct Call {
  // These are references into the locals of BackendCalls::Answer, so a Call must not be kept
  // beyond the handler's return.
  Transaction& tx;
  const CatalogRecords& records;
  const Header& header;
  const JsonValue& request;

  /// Runs `answer` on the request read as `Request`, or fails with 400.
  template <class Request, class Answer>
  Outcome With(Answer&& answer) {
    // On a mismatch `answer` never runs, so handlers can rely on a fully read request.
    std::optional<Request> parsed = FromJsonValue<Request>(request);
    if (!parsed) return Failed(400, std::string("the request is not a valid ") + Request::kRecordName);
    return answer(*parsed);
  }
  template <JsonRecord Record>
  Outcome Found(const Record& record) {
    return {200, "", ToJson(record)};
  }
  /// The record, or 404 with `missing`.
  template <JsonRecord Record>
  Outcome Found(const std::optional<Record>& record, const std::string& missing) {
    return record ? Found(*record) : Failed(404, missing);
  }
};

std::string Id(int32_t id) { return std::to_string(id); }

Outcome QueryModelListByAirport(Call& call) {
  return call.With<QueryModelListByAirportRequest>([&](const QueryModelListByAirportRequest& r) {
    // With no "missing" text this takes the plain Found, so the call has no 404 case of its own.
    return call.Found(Catalog(call.tx, call.records).ModelsOf(r.airportCode, r.floor));
  });
}

Outcome QuerySceneListByModel(Call& call) {
  return call.With<QuerySceneListByModelRequest>([&](const QuerySceneListByModelRequest& r) {
    return call.Found(Catalog(call.tx, call.records).ScenesOf(r.modelId, call.header.uid), "no model " + Id(r.modelId));
  });
}

Outcome QueryCouponInfo(Call& call) {
  return call.With<QueryCouponInfoRequest>([&](const QueryCouponInfoRequest& r) {
    return call.Found(CouponLedger(call.tx, call.records).Find(r.couponId, call.header.uid),
                      "no coupon " + Id(r.couponId));
  });
}

Outcome QueryCouponAvailable(Call& call) {
  return call.With<QueryCouponAvailableRequest>([&](const QueryCouponAvailableRequest& r) {
    // The scene is checked first: with both ids unknown, the caller is told about the scene.
    if (!Catalog(call.tx, call.records).SceneExists(r.sceneId)) return Failed(404, "no scene " + Id(r.sceneId));
    return call.Found(CouponLedger(call.tx, call.records).Availability(r.couponId, call.header.uid),
                      "no coupon " + Id(r.couponId));
  });
}

Outcome GainCouponCall(Call& call) {
  return call.With<GainCouponRequest>([&](const GainCouponRequest& r) {
    // Checked before any lookup, because a grant is recorded for a user; the queries pass the uid
    // on without insisting on it.
    if (call.header.uid.empty()) return Failed(400, "a grant needs the user's uid in the header");
    if (!Catalog(call.tx, call.records).SceneExists(r.sceneId)) return Failed(404, "no scene " + Id(r.sceneId));
    CouponLedger ledger(call.tx, call.records);
    // Every id is checked before Gain runs, so one unknown id refuses the whole list: for 3 and 99
    // with 99 unknown, the answer is 404 "no coupon 99" and 3 is not granted either.
    for (int32_t couponId : r.couponIds) {
      if (!ledger.Exists(couponId)) return Failed(404, "no coupon " + Id(couponId));
    }
    return call.Found(ledger.Gain(call.header.uid, r.sceneId, r.couponIds));
  });
}

Outcome QueryStoreId(Call& call) {
  return call.With<QueryStoreIdRequest>([&](const QueryStoreIdRequest& r) {
    return call.Found(Catalog(call.tx, call.records).StoreIdOf(r.objectId),
                      "no store with the object \"" + r.objectId + "\"");
  });
}

Outcome QueryStoreInfo(Call& call) {
  return call.With<QueryStoreInfoRequest>([&](const QueryStoreInfoRequest& r) {
    return call.Found(Catalog(call.tx, call.records).StoreInfoOf(r.storeId, call.header.uid),
                      "no store " + Id(r.storeId));
  });
}

struct Handler {
  Outcome (*answer)(Call&);
  /// Only a grant writes; every other call reads beside the others.
  Transaction::Access access = Transaction::Access::Read;
};

// Built on first use, once even when threads race for it, and never changed afterwards, so lookups
// need no lock.
const std::map<std::string, Handler>& Handlers() {
  static const std::map<std::string, Handler> handlers = {
      {"/ar/queryModelListByAirport", {&QueryModelListByAirport}},
      {"/ar/querySceneListByModel", {&QuerySceneListByModel}},
      {"/ar/queryCouponInfo", {&QueryCouponInfo}},
      {"/ar/queryCouponAvailable", {&QueryCouponAvailable}},
      {"/ar/gainCoupon", {&GainCouponCall, Transaction::Access::Write}},
      {"/ar/queryStoreId", {&QueryStoreId}},
      {"/ar/queryStoreInfo", {&QueryStoreInfo}},
  };
  return handlers;
}

CallAnswer ToAnswer(Outcome outcome, const std::string& requestId) {
  // The status goes out twice, as the HTTP status and as text inside the envelope, for example 404
  // and "404".
  return {outcome.status,
          WriteResultEnvelope(std::to_string(outcome.status), outcome.errMsg, outcome.resultData, requestId)};
}

}  // namespace

std::vector<std::string> BackendCalls::Paths() {
  std::vector<std::string> paths;
  for (const auto& [path, handler] : Handlers()) paths.push_back(path);
  return paths;
}

bool BackendCalls::OnlyReads(const std::string& path) {
  auto handler = Handlers().find(path);
  // An unknown path counts as not read-only.
  return handler != Handlers().end() && handler->second.access == Transaction::Access::Read;
}

// The request id stays empty, since no envelope was read to take one from.
CallAnswer BackendCalls::Failure(int status, const std::string& errMsg) { return ToAnswer(Failed(status, errMsg), ""); }

CallAnswer BackendCalls::Answer(const std::string& path, const std::string& body) {
  auto handler = Handlers().find(path);
  if (handler == Handlers().end()) return Failure(404, "no call " + path);
  std::string problem;
  std::optional<RequestEnvelope> envelope = ReadRequestEnvelope(body, problem);
  if (!envelope) {
    Debug::LogWarning(path + ": " + problem);
    return Failure(400, problem);
  }
  // Declared outside the try so that the catch can replace it and the answer below still carries
  // the request id.
  Outcome outcome;
  try {
    Transaction tx(database_, handler->second.access);
    Call call{tx, Records(tx), envelope->header, envelope->request};
    outcome = handler->second.answer(call);
    // Commit sits inside the try: if it throws, the 200 already in `outcome` is replaced by the
    // 500.
    if (outcome.status == 200) {
      tx.Commit();
    } else {
      Debug::LogWarning(path + ": " + outcome.errMsg);
    }
  } catch (const std::exception& e) {
    // The exception's text goes to the log only; the caller gets a fixed sentence.
    Debug::LogError(path + ": " + e.what());
    outcome = Failed(500, "the backend's database failed");
  }
  return ToAnswer(std::move(outcome), envelope->header.requestId);
}

const CatalogRecords& BackendCalls::Records(Transaction& tx) {
  // Concurrent first calls wait here for one read. If the constructor throws, the flag stays unset
  // and the next call tries again, while the exception ends this call with a 500.
  std::call_once(recordsRead_, [&] { records_ = std::make_unique<CatalogRecords>(tx, urls_); });
  return *records_;
}

}  // namespace pel::backend_server
