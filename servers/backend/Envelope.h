#pragma once
// The request envelope ({"header": Header, "request": the call's record}) and the result
// envelope ({"resultCode", "errMsg", "resultData", "requestId", "success"}).
#include <optional>
#include <string>

#include "backend/BackendRecords.h"
#include "engine/json/JsonValue.h"

namespace pel::backend_server {

struct RequestEnvelope {
  Header header;
  /// The call's request record, an object still to be read as the call's type.
  JsonValue request;
};

/// The envelope posted in `body`; nullopt with `problem` set when the body is not one.
std::optional<RequestEnvelope> ReadRequestEnvelope(const std::string& body, std::string& problem);

/// The result envelope's text around `resultData` (JSON text; "null" for a failed call);
/// `success` is true exactly for `resultCode` "200".
std::string WriteResultEnvelope(const std::string& resultCode, const std::string& errMsg, const std::string& resultData,
                                const std::string& requestId);

}  // namespace pel::backend_server
