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

// Written around the record's own text, so a large answer is not copied into a second tree.
std::string WriteResultEnvelope(const std::string& resultCode, const std::string& errMsg, const std::string& resultData,
                                const std::string& requestId) {
  auto text = [](const std::string& value) { return JsonValue(value).Dump(); };
  return R"({"resultCode":)" + text(resultCode) + R"(,"errMsg":)" + text(errMsg) + R"(,"resultData":)" + resultData +
         R"(,"requestId":)" + text(requestId) + R"(,"success":)" + (resultCode == "200" ? "true" : "false") + "}";
}

}  // namespace pel::backend_server
