/*
 * Turns JSON text into a value tree, looks values up in it and writes it back as compact text.
 * Parse first measures the nesting, then lets nlohmann's SAX parser send its events to a builder
 * that keeps a stack of open containers and hangs each finished one in its parent. Objects keep
 * their members in a vector and, once large, add a hash index of positions over it. Reading a
 * value as another kind gives zero, false or an empty result instead of failing, so lookups can be
 * chained without checking kinds.
 */
#include "engine/json/JsonValue.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/json/JsonWriter.h"

namespace pel {
namespace {

using Json = nlohmann::json;

/// Builds the value tree straight from the parser's events: no second tree, and each key costs
/// the same however many the object already has. A repeated key keeps its first place and
/// takes the last value.
class TreeBuilder {
 public:
  bool null() { return Put(JsonValue()); }
  bool boolean(bool v) { return Put(JsonValue(v)); }
  bool number_integer(int64_t v) { return Put(JsonValue(v)); }
  bool number_unsigned(uint64_t v) {
    // Integers are held as int64_t, so 9223372036854775807 stays exact while 9223372036854775808
    // becomes a double.
    return Put(v <= static_cast<uint64_t>(INT64_MAX) ? JsonValue(static_cast<int64_t>(v)) : JsonValue(static_cast<double>(v)));
  }
  bool number_float(double v, const std::string& /*text*/) { return Put(JsonValue(v)); }
  bool string(std::string& v) { return Put(JsonValue(std::move(v))); }
  bool binary(Json::binary_t& /*bytes*/) { return false; }
  bool start_object(size_t /*count*/) {
    // The container's own key is put aside with it, because the keys read inside will overwrite
    // key_.
    open_.push_back({JsonValue::MakeObject(), std::move(key_)});
    return true;
  }
  bool key(std::string& k) {
    key_ = std::move(k);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(size_t /*count*/) {
    open_.push_back({JsonValue::MakeArray(), std::move(key_)});
    return true;
  }
  bool end_array() { return Close(); }
  /// `position`: the bytes read, the last one where the text went wrong.
  bool parse_error(size_t position, const std::string& /*token*/, const nlohmann::detail::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 1: syntax error ...":
    // what was wrong, without the library's prefix and its column of bytes.
    const std::string what = e.what();
    // The search for the colon starts at " at line ", past any in the prefix. A message without
    // that phrase, such as a number overflow, makes both searches return npos and is kept whole.
    const size_t colon = what.find(": ", what.find(" at line "));
    const std::string wrong = colon == std::string::npos ? what : what.substr(colon + 2);
    const size_t end = std::min(position > 0 ? position - 1 : 0, text_.size());
    // Nothing before the first byte: rfind from npos would find a newline after `end`.
    const size_t lineStart = end == 0 ? std::string::npos : text_.rfind('\n', end - 1);
    const size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
    const auto line = 1 + std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(from), '\n');
    // Columns in characters, as an editor counts them.
    const auto column = 1 + std::count_if(text_.begin() + static_cast<std::ptrdiff_t>(from), text_.begin() + static_cast<std::ptrdiff_t>(end),
                                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    error = "not JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + wrong;
    return false;
  }

  explicit TreeBuilder(const std::string& text) : text_(text) {}

  JsonValue root;
  std::string error;

 private:
  struct Open {
    JsonValue value;
    /// The key it goes under in the object around it.
    std::string key;
  };
  // Hands a finished value to the innermost open container, or makes it the root when none is
  // open. In an object it goes under the key read last.
  bool Put(JsonValue v) {
    if (open_.empty()) {
      root = std::move(v);
    } else if (open_.back().value.kind() == JsonValue::Kind::Array) {
      open_.back().value.Push(std::move(v));
    } else {
      open_.back().value.Set(std::move(key_), std::move(v));
    }
    return true;
  }
  bool Close() {
    // Moved out before the pop destroys it. Its key must be back in key_ before Put: in
    // {"a":{"b":1}} key_ last held "b", and the inner object has to go under "a".
    Open done = std::move(open_.back());
    open_.pop_back();
    key_ = std::move(done.key);
    return Put(std::move(done.value));
  }
  // Held by reference, so the text must outlive the builder; parse_error counts lines and columns
  // in it.
  const std::string& text_;
  std::vector<Open> open_;
  std::string key_;
};

// Calls itself for each nested value, so the stack grows with the depth of the tree. The writer
// places the commas.
void Write(const JsonValue& v, JsonWriter& out) {
  switch (v.kind()) {
    case JsonValue::Kind::Bool: return out.Bool(v.asBool());
    case JsonValue::Kind::Integer: return out.Integer(v.asInteger());
    case JsonValue::Kind::Float: return out.Double(v.asDouble());
    case JsonValue::Kind::String: return out.String(v.asString());
    case JsonValue::Kind::Array:
      out.BeginArray();
      for (const auto& item : v.items()) Write(item, out);
      return out.EndArray();
    case JsonValue::Kind::Object:
      out.BeginObject();
      for (const auto& [key, item] : v.members()) {
        out.Key(key);
        Write(item, out);
      }
      return out.EndObject();
    default: return out.Null();
  }
}

const std::string& EmptyString() {
  static const std::string empty;
  return empty;
}

}  // namespace

// Counts brackets without matching them up, in one pass and with no recursion, so it can run
// before the parser. [{"a":"["}] gives 2, as the bracket in the string is skipped.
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

JsonValue::JsonValue(float v) : value_(Widen(v)) {}

// Goes through the shortest decimal text: 0.1f becomes "0.1" and then the double 0.1, where a
// plain cast would give 0.10000000149011612.
double JsonValue::Widen(float v) {
  char buffer[32];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, v);
  double wide = 0;
  std::from_chars(buffer, written.ptr, wide);
  return wide;
}

int64_t JsonValue::asInteger() const {
  if (kind() == Kind::Integer) return std::get<int64_t>(value_);
  // Drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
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

const JsonValue* JsonValue::Find(const std::string& key) const { return members().Find(key); }

// The pointer goes into the member vector, so a later Set that appends may leave it dangling.
const JsonValue* JsonValue::Object::Find(std::string_view key) const {
  size_t at = Position(key);
  return at < members_.size() ? &members_[at].second : nullptr;
}

void JsonValue::Object::Set(std::string key, JsonValue value) {
  size_t at = Position(key);
  if (at < members_.size()) {
    // The position is unchanged, so the index needs no update.
    members_[at].second = std::move(value);
    return;
  }
  members_.emplace_back(std::move(key), std::move(value));
  // Below kIndexFrom members there is no index and Position scans the vector.
  if (members_.size() < kIndexFrom) return;
  // Kept at most half full, so probes stay short.
  if (members_.size() * 2 > index_.size()) {
    Reindex();
  } else {
    // The new key is not in the index yet, so Slot gives the free slot where it belongs. The size
    // after appending is its position plus one.
    index_[Slot(members_.back().first)] = static_cast<uint32_t>(members_.size());
  }
}

size_t JsonValue::Object::Position(std::string_view key) const {
  if (index_.empty()) {
    for (size_t i = 0; i < members_.size(); ++i) {
      if (members_[i].first == key) return i;
    }
    return members_.size();
  }
  uint32_t at = index_[Slot(key)];
  return at ? at - 1 : members_.size();
}

// Gives the slot that holds the key, or the free one where the probe ended. The index must not be
// empty, and the probe ends because at least half the slots are free.
size_t JsonValue::Object::Slot(std::string_view key) const {
  size_t mask = index_.size() - 1;
  size_t slot = std::hash<std::string_view>()(key) & mask;
  while (index_[slot] && members_[index_[slot] - 1].first != key) slot = (slot + 1) & mask;
  return slot;
}

void JsonValue::Object::Reindex() {
  // Four slots or more per member leave room to grow before the next rebuild: 16 members get 64
  // slots, and the 33rd brings 256.
  size_t size = 64;
  while (size < members_.size() * 4) size *= 2;
  index_.assign(size, 0);
  for (size_t i = 0; i < members_.size(); ++i) index_[Slot(members_[i].first)] = static_cast<uint32_t>(i + 1);
}

// Walks one part per dot: "list.0" finds the member "list", then its first item. A key that itself
// contains a dot cannot be reached.
const JsonValue* JsonValue::At(const std::string& path) const {
  const JsonValue* at = this;
  size_t start = 0;
  // Equality is allowed so that a trailing dot, or an empty path, still looks up the empty key.
  while (at && start <= path.size()) {
    size_t dot = path.find('.', start);
    std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (at->kind() == Kind::Array) {
      char* end = nullptr;
      unsigned long index = std::strtoul(part.c_str(), &end, 10);
      // The whole part must be a number within range; "1x" or an index past the end gives null.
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
  // On a value that is neither null nor an array, the push is silently dropped.
  if (kind() == Kind::Array) std::get<Array>(value_).push_back(std::move(v));
}

void JsonValue::Set(const std::string& key, JsonValue v) {
  if (isNull()) value_ = Object{};
  if (kind() != Kind::Object) return;
  std::get<Object>(value_).Set(key, std::move(v));
}

std::string JsonValue::Dump() const {
  std::string text;
  JsonWriter out(text);
  Write(*this, out);
  return text;
}

std::optional<JsonValue> JsonValue::Parse(const std::string& text, std::string* error) {
  // The value tree is built recursively; a hostile text must not run the stack out.
  if (NestingDepth(text) > kMaxDepth) {
    if (error) *error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return std::nullopt;
  }
  TreeBuilder builder(text);
  if (!Json::sax_parse(text, &builder)) {
    if (error) *error = builder.error.empty() ? "not JSON" : builder.error;
    return std::nullopt;
  }
  // Moved, as a plain return of the member would copy the whole tree.
  return std::move(builder.root);
}

}  // namespace pel
