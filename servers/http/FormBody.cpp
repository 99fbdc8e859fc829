/*
 * Splits a form body at each '&' and each piece at its first '=', and decodes the halves only
 * afterwards, so an escaped "%26" or "%3D" stays part of its name or value.
 */
#include "servers/http/FormBody.h"

#include <algorithm>

namespace pel::http_server {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const int high = text[i] == '%' && i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
    if (low >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

}  // namespace

FormFields ParseForm(std::string_view body) {
  FormFields fields;
  // For the last piece `end` is the body's size, so `at` becomes size + 1 and the loop ends. An
  // empty body gives one empty piece, which is skipped.
  for (size_t at = 0; at <= body.size();) {
    const size_t end = std::min(body.find('&', at), body.size());
    const std::string_view piece = body.substr(at, end - at);
    const size_t equals = std::min(piece.find('='), piece.size());
    if (equals > 0) {
      fields.emplace_back(Decode(piece.substr(0, equals)), Decode(piece.substr(std::min(equals + 1, piece.size()))));
    }
    at = end + 1;
  }
  return fields;
}

}  // namespace pel::http_server
