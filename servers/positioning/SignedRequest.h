#pragma once
// A signed request of the positioning protocol as the server reads it, and its checks.
#include <optional>
#include <string>

#include "positioning/client/RequestSignature.h"

namespace pel::vps_server {

struct SignedRequest {
  /// Every member but "sign": JSON integers, numbers and strings; form fields as texts.
  SignParameters parameters;
  std::string sign;
};

/// A JSON object body; nullopt with `error` set when it is not one or a member is not a
/// number or a string.
std::optional<SignedRequest> ReadJsonRequest(const std::string& body, std::string& error);
/// A URL-encoded form body.
std::optional<SignedRequest> ReadFormRequest(const std::string& body);

struct SignatureRule {
  const std::string& salt;
  /// The "timestamp" is in seconds (else milliseconds).
  bool seconds = false;
  int freshnessSeconds = 300;
  /// The release signs "app_id" only when the client holds an app id, though its body always has one.
  bool appIdMayBeUnsigned = false;
};

/// Empty when the signature matches and the time stamp is fresh; else what is wrong.
std::string CheckSignedRequest(const SignedRequest& request, const SignatureRule& rule);

/// The member as a text (integers in decimal); empty when absent.
std::string MemberText(const SignedRequest& request, const std::string& key);

}  // namespace pel::vps_server
