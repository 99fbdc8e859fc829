#pragma once
// URL-encoded form bodies ("a=1&b=x+y"), as HTML forms and the module's clients send them.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pel::http_server {

using FormFields = std::vector<std::pair<std::string, std::string>>;

/// The fields in their order. A name ends at the first '='; '+' stands for a space and "%XX"
/// for a byte ('%' without two hexadecimal digits after it stands for itself). Pieces without a
/// name are skipped.
FormFields ParseForm(std::string_view body);

}  // namespace pel::http_server
