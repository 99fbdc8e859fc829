/*
 * Handles the signed calls by one pattern: read the body as JSON or as a form, check signature and
 * time stamp, then act on the session store, the log or the options. The helpers return either the
 * checked request or nothing with the error answer filled in, so a handler returns that answer at
 * once and touches no state. Successful signed calls wrap their result in an envelope of code,
 * message and data, whereas the two listings return their arrays without it.
 */
#include "servers/positioning/SessionCalls.h"

#include <charconv>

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
  // The presence of map_id decides, not its value: with map_id "x" and poi_id 7 the session gets
  // map 0, not 7.
  const int64_t mapId = request->parameters.contains("map_id") ? IntegerMember(*request, "map_id")
                                                               : IntegerMember(*request, "poi_id");
  Session session = sessions_.Open(mapId, MemberText(*request, "phonetype"));
  JsonValue data = JsonValue::MakeObject();
  data.Set("session_id", session.id);
  return Success(std::move(data));
}

VpsAnswer SessionCalls::DestroySession(const std::string& body) {
  VpsAnswer failure;
  // The last flag accepts a signature computed without app_id, which the other calls refuse.
  auto request = CheckedJson(body, {options_.salt, false, options_.freshnessSeconds, true}, failure);
  if (!request) return failure;
  const std::string id = MemberText(*request, "session_id");
  // Closing removes the entry, so repeating a release that succeeded gives 404, as does releasing
  // a session that has idled out.
  if (!sessions_.Close(id)) return JsonError(404, "no open session \"" + id + "\"");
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
  // The two zeros fill the id and the arrival time, which Store does not read.
  log_.Store({0, MemberText(*request, "fr"), MemberText(*request, "err_code"), MemberText(*request, "err_msg"),
              IntegerMember(*request, "timestamp"), 0});
  return Success(JsonValue::MakeObject());
}

VpsAnswer SessionCalls::ListSessions() {
  JsonValue list = JsonValue::MakeArray();
  // The store returns copies, so the JSON is built without its lock. Being listed does not count
  // as use and does not prolong a session.
  for (const Session& session : sessions_.List()) {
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

VpsAnswer SessionCalls::ListReports() {
  JsonValue list = JsonValue::MakeArray();
  for (const ErrorReport& report : log_.List()) {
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
  return {200, body.Dump()};
}

}  // namespace pel::vps_server
