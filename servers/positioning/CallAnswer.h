#pragma once
// One HTTP answer of the positioning server stand-in.
#include <string>

namespace pel::vps_server {

struct VpsAnswer {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
};

/// {"code": status, "message": message}, sent with `status`.
VpsAnswer JsonError(int status, const std::string& message);

}  // namespace pel::vps_server
