/*
 * Turns the members of one JSON object into C++ values, checking the kind of each before writing
 * it. The readers all go through `Take`, which notes the key in `asked_` and gives null for a
 * member that is absent or for any member once a fault is kept. `RejectOthers` compares the
 * object's members with `asked_`, so it has to come after the last read. Faults end up in `Fail`,
 * whose string is shared with the other readers of the load, so one fault silences them all.
 */
#include "engine/ui/UILayoutFields.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

namespace pel {
namespace {

// Reads two hex digits per channel: "#FF8000" gives FF, 80 and 00 at i = 0, 2 and 4, so (1, 0.502,
// 0), and alpha keeps its starting 1. `out` is written only on success.
bool ParseHexColour(const std::string& text, Vec4& out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  // Checking the digits first keeps `std::stoi` from throwing or from taking a sign or blank. The
  // cast is needed because `std::isxdigit` is undefined for negative `char` values.
  if (!std::all_of(text.begin() + 1, text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
    return false;
  }
  Vec4 colour{1, 1, 1, 1};
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    colour[static_cast<int>(i / 2)] = static_cast<float>(std::stoi(text.substr(i + 1, 2), nullptr, 16)) / 255.0f;
  }
  out = colour;
  return true;
}

}  // namespace

LayoutFields::LayoutFields(const JsonValue& object, std::string where, std::string& error)
    : object_(object), where_(std::move(where)), error_(error) {}

void LayoutFields::Fail(const std::string& problem) {
  // Later problems are dropped, so the message names the first one met in reading order.
  if (error_.empty()) error_ = where_ + ": " + problem;
}

void LayoutFields::Wrong(const char* key, const char* expected) {
  Fail(std::string("\"") + key + "\" must be " + expected);
}

const JsonValue* LayoutFields::Take(const char* key) {
  asked_.emplace_back(key);
  if (failed()) return nullptr;
  const JsonValue* v = object_.Find(key);
  // A JSON null is treated like a missing member: the default stays and no fault is kept.
  return v && !v->isNull() ? v : nullptr;
}

void LayoutFields::Bool(const char* key, bool& out) {
  const JsonValue* v = Take(key);
  if (!v) return;
  if (v->kind() == JsonValue::Kind::Bool) {
    out = v->asBool();
  } else {
    Wrong(key, "true or false");
  }
}

void LayoutFields::Float(const char* key, float& out) {
  const JsonValue* v = Take(key);
  if (!v) return;
  if (v->isNumber()) {
    out = static_cast<float>(v->asDouble());
  } else {
    Wrong(key, "a number");
  }
}

void LayoutFields::Int(const char* key, int& out) {
  const JsonValue* v = Take(key);
  if (!v) return;
  // The range is tested on the wide integer before the cast, so 3000000000 is refused instead of
  // being narrowed to another number.
  bool fits = v->kind() == JsonValue::Kind::Integer && v->asInteger() >= std::numeric_limits<int32_t>::min() &&
              v->asInteger() <= std::numeric_limits<int32_t>::max();
  if (fits) {
    out = static_cast<int>(v->asInteger());
  } else {
    Wrong(key, "a whole number");
  }
}

void LayoutFields::String(const char* key, std::string& out) {
  const JsonValue* v = Take(key);
  if (!v) return;
  if (v->kind() == JsonValue::Kind::String) {
    out = v->asString();
  } else {
    Wrong(key, "a text");
  }
}

// Writes `out` only after the count and all element kinds have passed, so a failed try leaves the
// array untouched. `Colour` relies on this.
bool LayoutFields::Numbers(const JsonValue& v, float* out, size_t count) {
  if (v.kind() != JsonValue::Kind::Array || v.items().size() != count) return false;
  if (!std::all_of(v.items().begin(), v.items().end(), [](const JsonValue& n) { return n.isNumber(); })) return false;
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<float>(v.items()[i].asDouble());
  return true;
}

void LayoutFields::Vector2(const char* key, Vec2& out) {
  const JsonValue* v = Take(key);
  float n[2];
  if (!v) return;
  if (Numbers(*v, n, 2)) {
    out = {n[0], n[1]};
  } else {
    Wrong(key, "[x, y]");
  }
}

void LayoutFields::Vector3(const char* key, Vec3& out) {
  const JsonValue* v = Take(key);
  float n[3];
  if (!v) return;
  if (Numbers(*v, n, 3)) {
    out = {n[0], n[1], n[2]};
  } else {
    Wrong(key, "[x, y, z]");
  }
}

void LayoutFields::Vector4(const char* key, Vec4& out) {
  const JsonValue* v = Take(key);
  float n[4];
  if (!v) return;
  if (Numbers(*v, n, 4)) {
    out = {n[0], n[1], n[2], n[3]};
  } else {
    Wrong(key, "[left, bottom, right, top]");
  }
}

void LayoutFields::Area(const char* key, Rect& out) {
  const JsonValue* v = Take(key);
  float n[4];
  if (!v) return;
  if (Numbers(*v, n, 4)) {
    out = {n[0], n[1], n[2], n[3]};
  } else {
    Wrong(key, "[x, y, width, height]");
  }
}

void LayoutFields::Colour(const char* key, Vec4& out) {
  const JsonValue* v = Take(key);
  float n[4] = {1, 1, 1, 1};
  if (!v) return;
  // With three numbers the first `Numbers` call fails without touching `n`, and the second fills
  // n[0] to n[2]. n[3] keeps its 1, so [0.2, 0.4, 0.6] becomes an opaque colour.
  bool read = v->kind() == JsonValue::Kind::String ? ParseHexColour(v->asString(), out)
                                                    : Numbers(*v, n, 4) || Numbers(*v, n, 3);
  // A hex text has already been written to `out` by `ParseHexColour`; copying `n` in that case
  // would overwrite it with white.
  if (read && v->kind() != JsonValue::Kind::String) out = {n[0], n[1], n[2], n[3]};
  if (!read) Wrong(key, "[r, g, b], [r, g, b, a] (0 to 1), \"#RRGGBB\" or \"#RRGGBBAA\"");
}

const JsonValue* LayoutFields::List(const char* key) {
  const JsonValue* v = Take(key);
  if (!v || v->kind() == JsonValue::Kind::Array) return v;
  Wrong(key, "a list");
  return nullptr;
}

const JsonValue* LayoutFields::Object(const char* key) {
  const JsonValue* v = Take(key);
  if (!v || v->kind() == JsonValue::Kind::Object) return v;
  Wrong(key, "an object");
  return nullptr;
}

// Catches misspelt fields, which the readers would otherwise pass over as absent. It does nothing
// after a fault, since that fault is the one to report.
void LayoutFields::RejectOthers() {
  if (failed()) return;
  for (const auto& [key, value] : object_.members()) {
    if (std::find(asked_.begin(), asked_.end(), key) == asked_.end()) {
      Fail("unknown field \"" + key + "\"");
      return;
    }
  }
}

}  // namespace pel
