/*
 * Turns request parameters into their signature in steps, each built on the one before: the text
 * of each value, the joined input with the salt, its MD5 digest, and the upper-case sign.
 */
#include "positioning/client/RequestSignature.h"

#include <cctype>
#include <cstdio>

#include "engine/crypto/Md5.h"

namespace pel {

std::string SignText(const SignValue& value) {
  if (const auto* integer = std::get_if<int64_t>(&value)) return std::to_string(*integer);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  char buffer[64];
  // Fixed decimals keep the text independent of the value's own precision: 31.2 gives "31.20000".
  std::snprintf(buffer, sizeof buffer, "%.5f", std::get<double>(value));
  return buffer;
}

std::string SignatureInput(const SignParameters& parameters, const std::string& salt) {
  std::string input;
  // Keys set the order but are not signed themselves.
  for (const auto& [key, value] : parameters) input += SignText(value);
  return input + salt;
}

std::string SignatureDigest(const SignParameters& parameters, const std::string& salt) {
  return Md5Hex(SignatureInput(parameters, salt));
}

std::string RequestSign(const SignParameters& parameters, const std::string& salt) {
  std::string sign = SignatureDigest(parameters, salt);
  for (char& c : sign) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return sign;
}

}  // namespace pel
