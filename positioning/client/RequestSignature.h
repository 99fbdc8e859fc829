#pragma once
// The signature of positioning server requests: the parameter values in the ordinal order of
// their keys, joined without separators (floating values with exactly five decimals), the salt
// appended, MD5 over the UTF-8 bytes. Shared by the client and the server stand-in.
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace pel {

using SignValue = std::variant<int64_t, double, std::string>;
/// std::map orders keys by byte, which is the ordinal order.
using SignParameters = std::map<std::string, SignValue>;

/// A value as it enters the signature: integers in decimal, floating values "%.5f", texts as is.
std::string SignText(const SignValue& value);
/// The values' texts in key order, then the salt.
std::string SignatureInput(const SignParameters& parameters, const std::string& salt);
/// The 32 lower-case hexadecimal digits of MD5(SignatureInput).
std::string SignatureDigest(const SignParameters& parameters, const std::string& salt);
/// The "sign" value: the digest in upper case.
std::string RequestSign(const SignParameters& parameters, const std::string& salt);

}  // namespace pel
