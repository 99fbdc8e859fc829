#pragma once
// A JSON value tree with objects kept in key order. Parsing and writing live in the .cpp.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pel {

class JsonValue {
 public:
  enum class Kind { Null, Bool, Integer, Float, String, Array, Object };
  using Array = std::vector<JsonValue>;
  using Member = std::pair<std::string, JsonValue>;

  /// Members in the order their keys first came; a large object also keeps a hash index, so
  /// setting and finding a key costs the same at any size.
  class Object {
   public:
    using const_iterator = std::vector<Member>::const_iterator;
    const_iterator begin() const { return members_.begin(); }
    const_iterator end() const { return members_.end(); }
    size_t size() const { return members_.size(); }
    bool empty() const { return members_.empty(); }
    const Member& operator[](size_t index) const { return members_[index]; }

    /// The member's value, or null when the key is absent.
    const JsonValue* Find(std::string_view key) const;
    /// Replaces the value of a member with the same key where it stands, else appends one.
    void Set(std::string key, JsonValue value);

   private:
    static constexpr size_t kIndexFrom = 16;
    /// Where the key stands among the members; size() when absent.
    size_t Position(std::string_view key) const;
    /// Open addressing over member positions (plus one; zero is free), sized a power of two.
    size_t Slot(std::string_view key) const;
    void Reindex();
    std::vector<Member> members_;
    std::vector<uint32_t> index_;
  };

  JsonValue() = default;
  JsonValue(bool b) : value_(b) {}
  JsonValue(int v) : value_(static_cast<int64_t>(v)) {}
  JsonValue(int64_t v) : value_(v) {}
  /// Written with the fewest digits that read back as the same single-precision number.
  JsonValue(float v);
  JsonValue(double v) : value_(v) {}
  JsonValue(std::string s) : value_(std::move(s)) {}
  JsonValue(const char* s) : value_(std::string(s)) {}
  static JsonValue MakeArray() { return JsonValue(Array{}); }
  static JsonValue MakeObject() { return JsonValue(Object{}); }

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool isNull() const { return kind() == Kind::Null; }
  bool isNumber() const { return kind() == Kind::Integer || kind() == Kind::Float; }

  bool asBool() const { return kind() == Kind::Bool && std::get<bool>(value_); }
  int64_t asInteger() const;
  double asDouble() const;
  /// The text of a string value; empty for other kinds.
  const std::string& asString() const;
  const Array& items() const;
  const Object& members() const;

  /// Member by key, or null when absent or not an object.
  const JsonValue* Find(const std::string& key) const;
  /// The value at a path of keys and indices ("resultData.sceneList.0.sceneInfo"); null if absent.
  const JsonValue* At(const std::string& path) const;
  /// Appends to an array (a null value becomes an empty array first).
  void Push(JsonValue v);
  /// Sets a member, replacing one with the same key (a null value becomes an object first).
  void Set(const std::string& key, JsonValue v);

  /// Compact JSON text, keys in insertion order, UTF-8 as is (invalid sequences as U+FFFD).
  std::string Dump() const;
  /// The double a float is written as: the one nearest its shortest decimal text.
  static double Widen(float v);
  /// Deepest nesting of arrays and objects in a JSON text (brackets inside strings skipped).
  static int NestingDepth(const std::string& text);
  /// Arrays and objects nested deeper than this are refused by Parse.
  static constexpr int kMaxDepth = 512;
  /// The value of a JSON text; nullopt (with `error` set) when it is not JSON (the error names
  /// the line and the column, in characters, where it goes wrong) or too deep.
  static std::optional<JsonValue> Parse(const std::string& text, std::string* error = nullptr);

 private:
  explicit JsonValue(Array a) : value_(std::move(a)) {}
  explicit JsonValue(Object o) : value_(std::move(o)) {}
  std::variant<std::monostate, bool, int64_t, double, std::string, Array, Object> value_;
};

}  // namespace pel
