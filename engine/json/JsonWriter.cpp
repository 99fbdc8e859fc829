#include "engine/json/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace pel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

/// How many continuation bytes follow `lead` and the range its first one must fall in; zero
/// bytes for a byte that cannot start a sequence. Overlong forms, surrogates and code points
/// above U+10FFFF are refused at the first byte that shows them.
struct Sequence {
  int continuations = 0;
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
};

Sequence SequenceFor(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1};
  if (lead == 0xE0) return {2, 0xA0, 0xBF};
  if (lead == 0xED) return {2, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {2};
  if (lead == 0xF0) return {3, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {3};
  if (lead == 0xF4) return {3, 0x80, 0x8F};
  return {};
}

/// The length of the well-formed sequence at `at`, or the count of bytes to replace by one
/// U+FFFD (the byte that broke it is read again after them) as a negative number.
int SequenceLength(std::string_view text, size_t at) {
  Sequence seq = SequenceFor(static_cast<uint8_t>(text[at]));
  if (seq.continuations == 0) return -1;
  for (int k = 1; k <= seq.continuations; ++k) {
    if (at + static_cast<size_t>(k) >= text.size()) return -k;
    auto byte = static_cast<uint8_t>(text[at + static_cast<size_t>(k)]);
    uint8_t low = k == 1 ? seq.low : 0x80;
    uint8_t high = k == 1 ? seq.high : 0xBF;
    if (byte < low || byte > high) return -k;
  }
  return seq.continuations + 1;
}

const char* EscapeFor(uint8_t c) {
  switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\f': return "\\f";
    case '\r': return "\\r";
    default: return nullptr;
  }
}

bool Plain(uint8_t c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

}  // namespace

void JsonWriter::Separate() {
  if (afterValue_) out_ += ',';
  afterValue_ = true;
}

void JsonWriter::Null() {
  Separate();
  out_ += "null";
}

void JsonWriter::Bool(bool v) {
  Separate();
  out_ += v ? "true" : "false";
}

void JsonWriter::Integer(int64_t v) {
  Separate();
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  out_.append(buffer, result.ptr);
}

void JsonWriter::Double(double v) {
  Separate();
  if (!std::isfinite(v)) {
    out_ += "null";
    return;
  }
  char buffer[64];
  char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, v);
  out_.append(buffer, end);
}

void JsonWriter::String(std::string_view v) {
  Separate();
  Escaped(v);
}

void JsonWriter::BeginObject() {
  Separate();
  out_ += '{';
  afterValue_ = false;
}

void JsonWriter::Key(std::string_view key) {
  Separate();
  Escaped(key);
  out_ += ':';
  afterValue_ = false;
}

void JsonWriter::EndObject() {
  out_ += '}';
  afterValue_ = true;
}

void JsonWriter::BeginArray() {
  Separate();
  out_ += '[';
  afterValue_ = false;
}

void JsonWriter::EndArray() {
  out_ += ']';
  afterValue_ = true;
}

void JsonWriter::Escaped(std::string_view text) {
  out_ += '"';
  // Plain bytes and well-formed sequences are copied in runs, not byte by byte.
  size_t written = 0, i = 0;
  while (i < text.size()) {
    auto c = static_cast<uint8_t>(text[i]);
    if (Plain(c)) {
      ++i;
      continue;
    }
    int length = c < 0x80 ? 0 : SequenceLength(text, i);
    if (length > 0) {
      i += static_cast<size_t>(length);
      continue;
    }
    out_.append(text.data() + written, i - written);
    if (c < 0x80) {
      if (const char* escape = EscapeFor(c)) {
        out_ += escape;
      } else {
        const char* hex = "0123456789abcdef";
        out_ += "\\u00";
        out_ += hex[c >> 4];
        out_ += hex[c & 0xF];
      }
      ++i;
    } else {
      out_ += kReplacement;
      // A lone bad byte is dropped; a sequence cut short keeps the byte that cut it.
      i += length == -1 ? 1 : static_cast<size_t>(-length);
    }
    written = i;
  }
  out_.append(text.data() + written, i - written);
  out_ += '"';
}

}  // namespace pel
