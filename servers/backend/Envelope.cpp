#include "servers/backend/Envelope.h"

#include "engine/json/JsonRecord.h"

namespace pel::backend_server {
namespace {

// Far deeper than any request, and shallow enough that reading the value tree, which recurses,
// stays well inside a server thread's stack.
constexpr int kMaxNesting = 32;

}  // namespace

std::optional<RequestEnvelope> ReadRequestEnvelope(const std::string& body, std::string& problem) {
  if (JsonValue::NestingDepth(body) > kMaxNesting) {
    problem = "the body nests deeper than " + std::to_string(kMaxNesting) + " levels";
    return std::nullopt;
  }
  std::optional<JsonValue> value = JsonValue::Parse(body);
  if (!value) {
    problem = "the body is not JSON";
    return std::nullopt;
  }
  if (value->kind() != JsonValue::Kind::Object) {
    problem = "the body is not a request envelope object";
    return std::nullopt;
  }
  const JsonValue* header = value->Find("header");
  std::optional<Header> parsedHeader;
  if (header && header->kind() == JsonValue::Kind::Object) parsedHeader = FromJsonValue<Header>(*header);
  if (!parsedHeader) {
    problem = "the envelope has no valid header";
    return std::nullopt;
  }
  const JsonValue* request = value->Find("request");
  if (!request || request->kind() != JsonValue::Kind::Object) {
    problem = "the envelope has no request object";
    return std::nullopt;
  }
  return RequestEnvelope{std::move(*parsedHeader), *request};
}

std::string WriteResultEnvelope(const std::string& resultCode, const std::string& errMsg, JsonValue resultData,
                                const std::string& requestId) {
  JsonValue envelope = JsonValue::MakeObject();
  envelope.Set("resultCode", resultCode);
  envelope.Set("errMsg", errMsg);
  envelope.Set("resultData", std::move(resultData));
  envelope.Set("requestId", requestId);
  envelope.Set("success", resultCode == "200");
  return envelope.Dump();
}

}  // namespace pel::backend_server
