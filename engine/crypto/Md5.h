#pragma once
// MD5 digests (RFC 1321) for request signatures.
#include <string>

namespace pel {

/// The digest of `bytes` as 32 lower-case hexadecimal digits.
std::string Md5Hex(const std::string& bytes);

}  // namespace pel
