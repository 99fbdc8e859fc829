#include "servers/positioning/SessionCalls.h"

#include <charconv>
#include <cstdint>

#include "engine/json/JsonValue.h"
#include "servers/positioning/SignedRequest.h"

namespace pel::vps_server {
namespace {

VpsAnswer Success(JsonValue data) {
  JsonValue body = JsonValue::MakeObject();
  body.Set("code", 0);
  body.Set("message", "ok");
  body.Set("data", std::move(data));
  return {200, body.Dump()};
}

// Reads the leading integer of the member's text and falls back to 0 when it is absent, does not
// start with a number or exceeds 64 bits. "42" gives 42, "42x" also gives 42 and "x42" gives 0.
int64_t IntegerMember(const SignedRequest& request, const std::string& key) {
  const std::string text = MemberText(request, key);
  int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

/// The request read and checked, or the error answer in `failure`.
std::optional<SignedRequest> Checked(std::optional<SignedRequest> request, const std::string& readError,
                                     const SignatureRule& rule, VpsAnswer& failure) {
  // An unreadable body is a 400 and a failed check a 401. failure is written only on these two
  // paths, so callers must look at it only when the result is empty.
  if (!request) {
    failure = JsonError(400, readError);
    return std::nullopt;
  }
  std::string problem = CheckSignedRequest(*request, rule);
  if (!problem.empty()) {
    failure = JsonError(401, problem);
    return std::nullopt;
  }
  return request;
}

std::optional<SignedRequest> CheckedJson(const std::string& body, const SignatureRule& rule, VpsAnswer& failure) {
  std::string error;
  std::optional<SignedRequest> request = ReadJsonRequest(body, error);
  return Checked(std::move(request), error, rule, failure);
}

VpsAnswer StoreFailure(StoreOutcome outcome, const std::string& id) {
  switch (outcome) {
    case StoreOutcome::Missing: return JsonError(404, "no open session \"" + id + "\"");
    case StoreOutcome::Full: return JsonError(503, "the server holds as many sessions as it may");
    default: return JsonError(503, "the session store cannot be reached");
  }
}

/// A whole number from `minimum` to `maximum`; `fallback` when absent, nullopt when out of range.
std::optional<int64_t> Bounded(const SignedRequest& request, const std::string& key, int64_t minimum, int64_t maximum,
                               int64_t fallback) {
  if (!request.parameters.contains(key)) return fallback;
  const std::string text = MemberText(request, key);
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < minimum || value > maximum) return std::nullopt;
  return value;
}

constexpr int64_t kReportPage = 100;
constexpr int64_t kLargestReportPage = 1000;

}  // namespace

// The status appears twice, as the HTTP status and as "code" in the body; the content type stays
// at its JSON default.
VpsAnswer JsonError(int status, const std::string& message) {
  JsonValue body = JsonValue::MakeObject();
  body.Set("code", status);
  body.Set("message", message);
  return {status, body.Dump()};
}

VpsAnswer SessionCalls::CreateSession(const std::string& body) {
  VpsAnswer failure;
  auto request = CheckedJson(body, {options_.salt, false, options_.freshnessSeconds}, failure);
  if (!request) return failure;
  const int64_t mapId = request->parameters.contains("map_id") ? IntegerMember(*request, "map_id")
                                                               : IntegerMember(*request, "poi_id");
  if (!localiser_.Covers(mapId)) return JsonError(404, "no map for map id " + std::to_string(mapId));
  StoreResult<Session> opened = sessions_.Open(mapId, MemberText(*request, "phonetype"));
  if (opened.outcome != StoreOutcome::Done) return StoreFailure(opened.outcome, "");
  JsonValue data = JsonValue::MakeObject();
  data.Set("session_id", opened.value.id);
  return Success(std::move(data));
}

VpsAnswer SessionCalls::DestroySession(const std::string& body) {
  VpsAnswer failure;
  auto request = CheckedJson(body, {options_.salt, false, options_.freshnessSeconds, true}, failure);
  if (!request) return failure;
  const std::string id = MemberText(*request, "session_id");
  const StoreOutcome closed = sessions_.Close(id);
  if (closed != StoreOutcome::Done) return StoreFailure(closed, id);
  return Success(JsonValue::MakeObject());
}

VpsAnswer SessionCalls::CameraParams(const std::string& body) {
  VpsAnswer failure;
  if (!CheckedJson(body, {options_.salt, false, options_.freshnessSeconds}, failure)) return failure;
  JsonValue data = JsonValue::MakeObject();
  data.Set("camera", options_.camera);
  return Success(std::move(data));
}

VpsAnswer SessionCalls::LookupMapId(const std::string& body) {
  VpsAnswer failure;
  // The read error is empty because ReadFormRequest returns a request for whatever body it gets;
  // only the signature or the time stamp can fail here.
  auto request = Checked(ReadFormRequest(body), "", {options_.mapIdSalt, true, options_.freshnessSeconds}, failure);
  if (!request) return failure;
  JsonValue data = JsonValue::MakeObject();
  data.Set("poi_id", options_.lookupMapId);
  return Success(std::move(data));
}

VpsAnswer SessionCalls::CollectLog(const std::string& body) {
  VpsAnswer failure;
  auto request = Checked(ReadFormRequest(body), "", {options_.salt, true, options_.freshnessSeconds}, failure);
  if (!request) return failure;
  const ErrorReport report{0, MemberText(*request, "fr"), MemberText(*request, "err_code"),
                           MemberText(*request, "err_msg"), IntegerMember(*request, "timestamp"), 0};
  if (ReportBytes(report) > options_.maxReportBytes) {
    return JsonError(413, "the report is larger than " + std::to_string(options_.maxReportBytes) + " bytes");
  }
  log_.Store(report);
  return Success(JsonValue::MakeObject());
}

VpsAnswer SessionCalls::ListSessions(const std::string& query) {
  if (!options_.debugEndpoints) return JsonError(404, "no call at GET /ar-vps-ui/sessions");
  VpsAnswer failure;
  if (!Checked(ReadFormRequest(query), "", {options_.salt, false, options_.freshnessSeconds}, failure)) return failure;
  StoreResult<std::vector<Session>> open = sessions_.List();
  if (open.outcome != StoreOutcome::Done) return StoreFailure(open.outcome, "");
  JsonValue list = JsonValue::MakeArray();
  for (const Session& session : open.value) {
    JsonValue item = JsonValue::MakeObject();
    item.Set("session_id", session.id);
    item.Set("map_id", session.mapId);
    item.Set("phonetype", session.phoneType);
    list.Push(std::move(item));
  }
  JsonValue body = JsonValue::MakeObject();
  body.Set("sessions", std::move(list));
  return {200, body.Dump()};
}

VpsAnswer SessionCalls::ListReports(const std::string& query) {
  VpsAnswer failure;
  auto request = Checked(ReadFormRequest(query), "", {options_.salt, true, options_.freshnessSeconds}, failure);
  if (!request) return failure;
  const std::optional<int64_t> after = Bounded(*request, "after", 0, INT64_MAX, 0);
  const std::optional<int64_t> limit = Bounded(*request, "limit", 1, kLargestReportPage, kReportPage);
  if (!after || !limit) return JsonError(400, "\"after\" takes a report id, \"limit\" a number from 1 to 1000");
  // One more than asked for says whether another page follows.
  std::vector<ErrorReport> reports = log_.List(*after, static_cast<int>(*limit) + 1);
  const bool more = reports.size() > static_cast<size_t>(*limit);
  if (more) reports.pop_back();
  JsonValue list = JsonValue::MakeArray();
  for (const ErrorReport& report : reports) {
    JsonValue item = JsonValue::MakeObject();
    item.Set("id", report.id);
    item.Set("fr", report.fr);
    item.Set("err_code", report.errCode);
    item.Set("err_msg", report.errMsg);
    item.Set("timestamp", report.timestamp);
    item.Set("received_ms", report.receivedMs);
    list.Push(std::move(item));
  }
  JsonValue body = JsonValue::MakeObject();
  body.Set("reports", std::move(list));
  if (more) body.Set("next", reports.back().id);
  return {200, body.Dump()};
}

}  // namespace pel::vps_server
