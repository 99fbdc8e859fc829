#pragma once
// Reading the members of one JSON object of a UI layout, with the first fault kept as one line
// naming where it is. Once a fault is kept every reader does nothing, so a builder reads all its
// fields and the loader checks once.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/json/JsonValue.h"
#include "engine/math/Math.h"
#include "engine/ui/Rect.h"

namespace pel {

class LayoutFields {
 public:
  /// Reads `object` (a JSON object), naming it `where` in faults kept in `error` (shared by a
  /// whole load; only the first fault is kept). Both must outlive the reader.
  LayoutFields(const JsonValue& object, std::string where, std::string& error);

  // Each reader leaves `out` as it is when the member is absent.
  void Bool(const char* key, bool& out);
  void Float(const char* key, float& out);
  void Int(const char* key, int& out);
  void String(const char* key, std::string& out);
  void Vector2(const char* key, Vec2& out);
  void Vector3(const char* key, Vec3& out);
  /// Four numbers (for example a sprite border: left, bottom, right, top).
  void Vector4(const char* key, Vec4& out);
  /// [r, g, b] or [r, g, b, a] with each 0 to 1, or "#RRGGBB" or "#RRGGBBAA".
  void Colour(const char* key, Vec4& out);
  /// [x, y, width, height].
  void Area(const char* key, Rect& out);
  template <class E>
  void Enum(const char* key, std::initializer_list<std::pair<const char*, E>> names, E& out);
  /// The member as a list or an object; null when absent or of another kind (a fault).
  const JsonValue* List(const char* key);
  const JsonValue* Object(const char* key);

  /// Keeps a fault for the first member that no reader asked for.
  void RejectOthers();
  /// Keeps `problem`, said of this object, as the fault unless one is kept already.
  void Fail(const std::string& problem);
  bool failed() const { return !error_.empty(); }
  const std::string& where() const { return where_; }

 private:
  const JsonValue* Take(const char* key);
  void Wrong(const char* key, const char* expected);
  bool Numbers(const JsonValue& v, float* out, size_t count);

  const JsonValue& object_;
  std::string where_;
  std::string& error_;
  std::vector<std::string> asked_;
};

template <class E>
void LayoutFields::Enum(const char* key, std::initializer_list<std::pair<const char*, E>> names, E& out) {
  const JsonValue* v = Take(key);
  if (!v) return;
  for (const auto& [name, value] : names) {
    if (v->kind() == JsonValue::Kind::String && v->asString() == name) {
      out = value;
      return;
    }
  }
  std::string choices;
  for (const auto& entry : names) choices += std::string(choices.empty() ? "" : ", ") + "\"" + entry.first + "\"";
  Fail(std::string("\"") + key + "\" must be one of " + choices);
}

}  // namespace pel
