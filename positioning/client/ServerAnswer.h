#pragma once
// Reading the positioning server's answers and building its JSON requests.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/json/JsonValue.h"
#include "engine/net/Http.h"
#include "positioning/client/RequestSignature.h"

namespace pel {

/// A failed transfer: a network error or an HTTP status of 400 or above.
bool IsFailure(const HttpResponse& response);
/// The request's error text: the network error, or "HTTP/1.1 <status>".
std::string ErrorText(const HttpResponse& response);
/// One line per answer header: key + ": \t[" + value + "]\n".
std::string HeaderLines(const HttpResponse& response);

/// "data" -> `key` of a JSON answer; nullopt with one error line when the text is not JSON or
/// the member is absent.
std::optional<JsonValue> DataMember(const std::string& answer, const std::string& key, const std::string& call);

/// The "sign" value of a digest: its digits in upper case.
std::string UpperSign(std::string digest);

/// A compact JSON object of `members` in order, and the "sign" last.
std::string SignedJson(const std::vector<std::pair<std::string, JsonValue>>& members, const std::string& sign);

/// Hands a new session id to the native library (set_session_id, then set_location_data when
/// `withLocation`), through the platform's binding, when gWithVO or the Map mode asks for it.
void HandSessionToLibrary(const std::string& id, bool withLocation);

}  // namespace pel
