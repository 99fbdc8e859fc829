#pragma once
// The outcome of one web request of the positioning server client.
#include <cstdint>
#include <string>
#include <vector>

namespace pel {

enum class ServerCallbackType : int32_t { Successful = 0, Failed = 1 };

struct ServerCallback {
  ServerCallbackType CallbackType = ServerCallbackType::Successful;
  /// The answer body on success, the request's error text on failure.
  std::string Content;
  /// The answer's bytes, only from the byte-body request on success.
  std::vector<uint8_t> Data;
};

}  // namespace pel
