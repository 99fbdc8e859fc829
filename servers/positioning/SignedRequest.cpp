/*
 * Turns a JSON or form body into one set of parameters with the signature kept apart, then
 * verifies it. The check recomputes the signature from the parameters and the rule's salt, and
 * looks at the time stamp only once that matches. Both readers fill the same structure, so the
 * checks do not depend on the body's format, except that form values are all texts.
 */
#include "servers/positioning/SignedRequest.h"

#include <charconv>
#include <cstdint>
#include <chrono>

#include "engine/json/JsonValue.h"
#include "servers/http/FormBody.h"

namespace pel::vps_server {
namespace {

std::optional<int64_t> TimestampOf(const SignedRequest& request) {
  auto found = request.parameters.find("timestamp");
  if (found == request.parameters.end()) return std::nullopt;
  // JSON bodies deliver an integer and form bodies a text, so both are accepted; a JSON fraction
  // such as 1.5 is not.
  if (const auto* integer = std::get_if<int64_t>(&found->second)) return *integer;
  if (const auto* text = std::get_if<std::string>(&found->second)) {
    int64_t value = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must be consumed: "1700" passes, while "1700x" and an empty text count as no
    // time stamp.
    if (!text->empty() && error == std::errc() && end == text->data() + text->size()) return value;
  }
  return std::nullopt;
}

std::string CheckFreshness(const SignedRequest& request, const SignatureRule& rule) {
  std::optional<int64_t> stamp = TimestampOf(request);
  if (!stamp) return "the request has no integer \"timestamp\"";
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const int64_t nowInUnit = rule.seconds ? std::chrono::duration_cast<std::chrono::seconds>(now).count()
                                         : std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  // The window is brought to the stamp's unit: 300 s stays 300 for seconds and becomes 300000 for
  // milliseconds. It reaches both ways, so with a clock at 1000 s, stamps from 700 to 1300 pass
  // and 1301 fails.
  const int64_t window = static_cast<int64_t>(rule.freshnessSeconds) * (rule.seconds ? 1 : 1000);
  // Unsigned, so that a stamp at either end of the range cannot overflow the distance.
  const uint64_t distance = nowInUnit >= *stamp ? static_cast<uint64_t>(nowInUnit) - static_cast<uint64_t>(*stamp)
                                                : static_cast<uint64_t>(*stamp) - static_cast<uint64_t>(nowInUnit);
  if (distance > static_cast<uint64_t>(window)) {
    return std::string("the timestamp is not within ") + std::to_string(rule.freshnessSeconds) + " s of now (in " +
           (rule.seconds ? "seconds" : "milliseconds") + ")";
  }
  return "";
}

bool SignMatches(const SignParameters& parameters, const std::string& sign, const std::string& salt) {
  // An empty signature is refused before anything is computed, so a request without a "sign"
  // member cannot match.
  return !sign.empty() && RequestSign(parameters, salt) == sign;
}

}  // namespace

std::optional<SignedRequest> ReadJsonRequest(const std::string& body, std::string& error) {
  std::optional<JsonValue> value = JsonValue::Parse(body, &error);
  if (!value) return std::nullopt;
  if (value->kind() != JsonValue::Kind::Object) {
    error = "the body is not a JSON object";
    return std::nullopt;
  }
  SignedRequest request;
  for (const auto& [key, member] : value->members()) {
    // The signature must stay out of the parameters, since it cannot be part of the data it was
    // computed from.
    if (key == "sign") {
      request.sign = member.asString();
    } else if (member.kind() == JsonValue::Kind::Integer) {
      // Integers and fractions are stored as different types, so SignText and RequestSign receive
      // the kind the JSON held.
      request.parameters[key] = member.asInteger();
    } else if (member.kind() == JsonValue::Kind::Float) {
      request.parameters[key] = member.asDouble();
    } else if (member.kind() == JsonValue::Kind::String) {
      request.parameters[key] = member.asString();
    } else {
      // Booleans, nulls, arrays and nested objects refuse the whole request instead of being
      // skipped, which would change the set being signed.
      error = "the member \"" + key + "\" is neither a number nor a string";
      return std::nullopt;
    }
  }
  return request;
}

std::optional<SignedRequest> ReadFormRequest(const std::string& body) {
  SignedRequest request;
  for (const auto& [key, value] : http_server::ParseForm(body)) {
    if (key == "sign") {
      request.sign = value;
    } else {
      // When a field is repeated, the last value wins.
      request.parameters[key] = value;
    }
  }
  return request;
}

std::string CheckSignedRequest(const SignedRequest& request, const SignatureRule& rule) {
  bool matches = SignMatches(request.parameters, request.sign, rule.salt);
  // The full set is tried first. The second attempt works on a copy, so app_id remains readable in
  // the request even when the signature did not cover it.
  if (!matches && rule.appIdMayBeUnsigned && request.parameters.contains("app_id")) {
    SignParameters withoutAppId = request.parameters;
    withoutAppId.erase("app_id");
    matches = SignMatches(withoutAppId, request.sign, rule.salt);
  }
  if (!matches) return "the signature does not match";
  return CheckFreshness(request, rule);
}

std::string MemberText(const SignedRequest& request, const std::string& key) {
  auto found = request.parameters.find(key);
  return found == request.parameters.end() ? std::string() : SignText(found->second);
}

}  // namespace pel::vps_server
