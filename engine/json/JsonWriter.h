#pragma once
// Compact JSON text written straight into a string, as the value trees and records write it:
// keys and texts escaped with UTF-8 kept as is (invalid sequences become U+FFFD), numbers in
// their shortest form that reads back the same, and not-finite numbers as null.
#include <cstdint>
#include <string>
#include <string_view>

namespace pel {

class JsonWriter {
 public:
  /// Appends to `out`, which must outlive the writer.
  explicit JsonWriter(std::string& out) : out_(out) {}

  void Null();
  void Bool(bool v);
  void Integer(int64_t v);
  void Double(double v);
  void String(std::string_view v);
  void BeginObject();
  /// The next value written belongs to this key.
  void Key(std::string_view key);
  void EndObject();
  void BeginArray();
  void EndArray();

 private:
  void Separate();
  void Escaped(std::string_view text);

  std::string& out_;
  bool afterValue_ = false;
};

}  // namespace pel
