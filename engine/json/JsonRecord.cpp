/*
 * Converts JSON values into C++ fields, strictly by kind. Each FromValue returns an empty string
 * on success; otherwise it returns the problem, beginning with a colon, and leaves the output
 * untouched. The narrower number types read through the wider overload and then check the range.
 */
#include "engine/json/JsonRecord.h"

#include <cmath>
#include <limits>

#include "engine/core/Debug.h"

namespace pel::json_detail {

std::string FromValue(const JsonValue& v, std::string& out) {
  if (v.kind() != JsonValue::Kind::String) return ": expected a text";
  out = v.asString();
  return {};
}

std::string FromValue(const JsonValue& v, int64_t& out) {
  if (v.kind() != JsonValue::Kind::Integer) return ": expected an integer";
  out = v.asInteger();
  return {};
}

std::string FromValue(const JsonValue& v, int32_t& out) {
  int64_t wide = 0;
  std::string error = FromValue(v, wide);
  if (!error.empty()) return error;
  // Without this check 2147483648 would wrap to -2147483648 in the cast.
  if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) {
    return ": integer outside 32 bits";
  }
  out = static_cast<int32_t>(wide);
  return {};
}

std::string FromValue(const JsonValue& v, double& out) {
  if (!v.isNumber()) return ": expected a number";
  out = v.asDouble();
  return {};
}

std::string FromValue(const JsonValue& v, float& out) {
  double wide = 0;
  std::string error = FromValue(v, wide);
  if (!error.empty()) return error;
  // Only finite values are refused, such as 1e39; infinity and NaN exist in float too and pass
  // through.
  if (std::isfinite(wide) && std::fabs(wide) > std::numeric_limits<float>::max()) return ": number outside float range";
  out = static_cast<float>(wide);
  return {};
}

std::string FromValue(const JsonValue& v, bool& out) {
  if (v.kind() != JsonValue::Kind::Bool) return ": expected true or false";
  out = v.asBool();
  return {};
}

void LogParseFailure(const char* recordName, const std::string& problem) {
  Debug::LogError(std::string("JSON record ") + recordName + " does not parse: " + problem);
}

}  // namespace pel::json_detail
