// What reaches the positioning server stand-in: form and JSON bodies read and their signatures
// checked (also signed as a client would, so the checks behind the signature run), every call
// answered, and frame and location requests answered on an open session.
#include <climits>
#include <cstdlib>
#include <string>

#include <google/protobuf/stubs/logging.h>

#include "engine/core/Debug.h"
#include "engine/json/JsonValue.h"
#include "engine/net/Http.h"
#include "servers/http/FormBody.h"
#include "servers/positioning/FrameCalls.h"
#include "servers/positioning/MemorySessionStore.h"
#include "servers/positioning/SessionCalls.h"
#include "servers/positioning/SignedRequest.h"
#include "servers/positioning/TestLocaliser.h"
#include "vpas.pb.h"

// Quiet, as the other targets are; the protocol-buffers library also logs every string field
// that is not UTF-8.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pel::Debug::SetEnabled(false);
  google::protobuf::SetLogHandler([](google::protobuf::LogLevel, const char*, int, const std::string&) {});
  return 0;
}

namespace {

using namespace pel::vps_server;

/// Any time stamp passes, so signed calls go on past the freshness check.
VpsOptions LenientOptions() {
  VpsOptions options;
  options.freshnessSeconds = INT_MAX;
  return options;
}

struct Server {
  VpsOptions lenient = LenientOptions();
  VpsOptions strict;
  // Sessions opened by earlier inputs close after a second instead of piling up.
  MemorySessionStore sessions{SessionLimits{std::chrono::seconds(1)}};
  TestLocaliser localiser{strict.localiser};
  LogCollector log{":memory:", strict.maxLogBytes};
  SessionCalls lenientCalls{sessions, log, localiser, lenient};
  SessionCalls strictCalls{sessions, log, localiser, strict};
  FrameCalls frames{sessions, localiser, strict};
};

Server& TheServer() {
  static Server server;
  return server;
}

void FormRoundTrip(const std::string& text) {
  const pel::http_server::FormFields fields = pel::http_server::ParseForm(text);
  for (const auto& [name, value] : fields) {
    if (name.empty()) std::abort();
  }
  if (pel::http_server::ParseForm(pel::FormEncode(pel::HttpFields(fields.begin(), fields.end()))) != fields) std::abort();
}

void CheckEveryWay(SignedRequest request, const std::string& salt) {
  for (bool seconds : {false, true}) CheckSignedRequest(request, {salt, seconds, 300, true});
  request.sign = pel::RequestSign(request.parameters, salt);
  for (bool seconds : {false, true}) {
    if (CheckSignedRequest(request, {salt, seconds, INT_MAX}) == "the signature does not match") std::abort();
  }
}

/// The JSON body with a "sign" member that matches its other members, or empty.
std::string SignedJson(const std::string& text, const std::string& salt) {
  std::optional<pel::JsonValue> value = pel::JsonValue::Parse(text);
  std::string error;
  std::optional<SignedRequest> request = ReadJsonRequest(text, error);
  if (!value || !request) return {};
  value->Set("sign", pel::RequestSign(request->parameters, salt));
  return value->Dump();
}

void AnswerCalls(Server& s, const std::string& text) {
  const std::string json = SignedJson(text, s.lenient.salt);
  for (const std::string& body : {text, json}) {
    s.lenientCalls.CreateSession(body);
    s.lenientCalls.DestroySession(body);
    s.lenientCalls.CameraParams(body);
  }
  std::optional<SignedRequest> form = ReadFormRequest(text);
  const std::string signedForm = text + "&sign=" + pel::RequestSign(form->parameters, s.lenient.mapIdSalt);
  s.lenientCalls.LookupMapId(text);
  s.lenientCalls.LookupMapId(signedForm);
  s.strictCalls.CollectLog(text);
  s.lenientCalls.ListReports(text);
}

void AnswerFrames(Server& s, const std::string& text) {
  s.frames.TrackFrame(text);
  s.frames.GetLocation(text);
  const std::string session = s.sessions.Open(120, "fuzz").value.id;
  pelorin::vpas::FrameRequest frame;
  if (frame.ParseFromString(text)) {
    frame.set_session_id(session);
    s.frames.TrackFrame(frame.SerializeAsString());
  }
  pelorin::vpas::LocationRequest location;
  if (location.ParseFromString(text)) {
    location.mutable_frame()->set_session_id(session);
    s.frames.GetLocation(location.SerializeAsString());
  }
  s.sessions.Close(session);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Server& server = TheServer();
  FormRoundTrip(text);
  std::string error;
  if (std::optional<SignedRequest> json = ReadJsonRequest(text, error)) CheckEveryWay(*json, server.strict.salt);
  CheckEveryWay(*ReadFormRequest(text), server.strict.mapIdSalt);
  AnswerCalls(server, text);
  AnswerFrames(server, text);
  return 0;
}
