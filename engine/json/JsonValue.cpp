#include "engine/json/JsonValue.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace pel {
namespace {

using Json = nlohmann::ordered_json;

JsonValue FromNlohmann(const Json& j) {
  switch (j.type()) {
    case Json::value_t::boolean: return JsonValue(j.get<bool>());
    case Json::value_t::number_integer: return JsonValue(j.get<int64_t>());
    case Json::value_t::number_unsigned: {
      auto u = j.get<uint64_t>();
      return u <= static_cast<uint64_t>(INT64_MAX) ? JsonValue(static_cast<int64_t>(u)) : JsonValue(static_cast<double>(u));
    }
    case Json::value_t::number_float: return JsonValue(j.get<double>());
    case Json::value_t::string: return JsonValue(j.get<std::string>());
    case Json::value_t::array: {
      JsonValue out = JsonValue::MakeArray();
      for (const auto& item : j) out.Push(FromNlohmann(item));
      return out;
    }
    case Json::value_t::object: {
      JsonValue out = JsonValue::MakeObject();
      for (const auto& [key, item] : j.items()) out.Set(key, FromNlohmann(item));
      return out;
    }
    default: return JsonValue();
  }
}

Json ToNlohmann(const JsonValue& v) {
  switch (v.kind()) {
    case JsonValue::Kind::Bool: return v.asBool();
    case JsonValue::Kind::Integer: return v.asInteger();
    case JsonValue::Kind::Float: return v.asDouble();
    case JsonValue::Kind::String: return v.asString();
    case JsonValue::Kind::Array: {
      Json out = Json::array();
      for (const auto& item : v.items()) out.push_back(ToNlohmann(item));
      return out;
    }
    case JsonValue::Kind::Object: {
      Json out = Json::object();
      for (const auto& [key, item] : v.members()) out[key] = ToNlohmann(item);
      return out;
    }
    default: return nullptr;
  }
}

const std::string& EmptyString() {
  static const std::string empty;
  return empty;
}

}  // namespace

int JsonValue::NestingDepth(const std::string& text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') inString = true;
    if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
    if (c == ']' || c == '}') --depth;
  }
  return deepest;
}

JsonValue::JsonValue(float v) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  value_ = std::strtod(std::string(buffer, result.ptr).c_str(), nullptr);
}

int64_t JsonValue::asInteger() const {
  if (kind() == Kind::Integer) return std::get<int64_t>(value_);
  if (kind() == Kind::Float) return static_cast<int64_t>(std::get<double>(value_));
  return 0;
}

double JsonValue::asDouble() const {
  if (kind() == Kind::Float) return std::get<double>(value_);
  if (kind() == Kind::Integer) return static_cast<double>(std::get<int64_t>(value_));
  return 0;
}

const std::string& JsonValue::asString() const {
  return kind() == Kind::String ? std::get<std::string>(value_) : EmptyString();
}

const JsonValue::Array& JsonValue::items() const {
  static const Array empty;
  return kind() == Kind::Array ? std::get<Array>(value_) : empty;
}

const JsonValue::Object& JsonValue::members() const {
  static const Object empty;
  return kind() == Kind::Object ? std::get<Object>(value_) : empty;
}

const JsonValue* JsonValue::Find(const std::string& key) const {
  for (const auto& [k, v] : members()) {
    if (k == key) return &v;
  }
  return nullptr;
}

const JsonValue* JsonValue::At(const std::string& path) const {
  const JsonValue* at = this;
  size_t start = 0;
  while (at && start <= path.size()) {
    size_t dot = path.find('.', start);
    std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (at->kind() == Kind::Array) {
      char* end = nullptr;
      unsigned long index = std::strtoul(part.c_str(), &end, 10);
      at = (!part.empty() && *end == '\0' && index < at->items().size()) ? &at->items()[index] : nullptr;
    } else {
      at = at->Find(part);
    }
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return at;
}

void JsonValue::Push(JsonValue v) {
  if (isNull()) value_ = Array{};
  if (kind() == Kind::Array) std::get<Array>(value_).push_back(std::move(v));
}

void JsonValue::Set(const std::string& key, JsonValue v) {
  if (isNull()) value_ = Object{};
  if (kind() != Kind::Object) return;
  auto& members = std::get<Object>(value_);
  for (auto& [k, existing] : members) {
    if (k == key) {
      existing = std::move(v);
      return;
    }
  }
  members.emplace_back(key, std::move(v));
}

std::string JsonValue::Dump() const {
  return ToNlohmann(*this).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<JsonValue> JsonValue::Parse(const std::string& text, std::string* error) {
  // The value tree is built recursively; a hostile text must not run the stack out.
  if (NestingDepth(text) > kMaxDepth) {
    if (error) *error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return std::nullopt;
  }
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    if (error) *error = "not JSON";
    return std::nullopt;
  }
  return FromNlohmann(j);
}

}  // namespace pel
