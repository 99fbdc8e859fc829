/*
 * Turns structs into JSON and back by generating one field walk per struct and running a different
 * visitor over it for each job. The walk hands each listed field to an overload picked by its
 * type, which recurses through lists, optionals and nested records. Writing goes straight to text
 * or builds a value tree; reading text goes through a parsed tree. Read errors travel up as
 * strings, each level adding its part of the path in front, and the outermost read logs the
 * result.
 */
#pragma once
// Records mapped to and from JSON field by field. A record lists its fields once:
//
//   struct BarHeight {
//     int height = 0;
//     PEL_RECORD(BarHeight, height)
//   };
//
// Writing puts every field, in declaration order (an absent nested record is written with its
// defaults). Reading ignores keys the record lacks and leaves absent keys at their defaults; a
// text that is not JSON, a field of the wrong JSON type or an integer outside 32 bits makes the
// whole record not parse, with one log line naming the record and the field.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/JsonValue.h"
#include "engine/json/JsonWriter.h"

// clang-format off
#define PEL_JSON_EXPAND(x) x
// Ends the chain. A macro cannot expand itself again, so a loop over fields needs one macro for
// each count, each handling one field and passing the rest to the next lower count.
#define PEL_JSON_FE_1(M, x) M(x)
// PEL_JSON_EXPAND forces another scan, so that a preprocessor that passes __VA_ARGS__ on as a
// single argument still splits it at the commas. Fields a, b, c give M(a) from FE_3, M(b) from
// FE_2 and M(c) from FE_1.
#define PEL_JSON_FE_2(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_1(M, __VA_ARGS__))
#define PEL_JSON_FE_3(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_2(M, __VA_ARGS__))
#define PEL_JSON_FE_4(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_3(M, __VA_ARGS__))
#define PEL_JSON_FE_5(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_4(M, __VA_ARGS__))
#define PEL_JSON_FE_6(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_5(M, __VA_ARGS__))
#define PEL_JSON_FE_7(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_6(M, __VA_ARGS__))
#define PEL_JSON_FE_8(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_7(M, __VA_ARGS__))
#define PEL_JSON_FE_9(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_8(M, __VA_ARGS__))
#define PEL_JSON_FE_10(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_9(M, __VA_ARGS__))
#define PEL_JSON_FE_11(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_10(M, __VA_ARGS__))
#define PEL_JSON_FE_12(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_11(M, __VA_ARGS__))
#define PEL_JSON_FE_13(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_12(M, __VA_ARGS__))
#define PEL_JSON_FE_14(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_13(M, __VA_ARGS__))
#define PEL_JSON_FE_15(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_14(M, __VA_ARGS__))
#define PEL_JSON_FE_16(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_15(M, __VA_ARGS__))
#define PEL_JSON_FE_17(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_16(M, __VA_ARGS__))
#define PEL_JSON_FE_18(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_17(M, __VA_ARGS__))
#define PEL_JSON_FE_19(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_18(M, __VA_ARGS__))
#define PEL_JSON_FE_20(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_19(M, __VA_ARGS__))
#define PEL_JSON_FE_21(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_20(M, __VA_ARGS__))
#define PEL_JSON_FE_22(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_21(M, __VA_ARGS__))
#define PEL_JSON_FE_23(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_22(M, __VA_ARGS__))
#define PEL_JSON_FE_24(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_23(M, __VA_ARGS__))
#define PEL_JSON_FE_25(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_24(M, __VA_ARGS__))
#define PEL_JSON_FE_26(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_25(M, __VA_ARGS__))
#define PEL_JSON_FE_27(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_26(M, __VA_ARGS__))
#define PEL_JSON_FE_28(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_27(M, __VA_ARGS__))
#define PEL_JSON_FE_29(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_28(M, __VA_ARGS__))
#define PEL_JSON_FE_30(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_29(M, __VA_ARGS__))
#define PEL_JSON_FE_31(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_30(M, __VA_ARGS__))
#define PEL_JSON_FE_32(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_31(M, __VA_ARGS__))
#define PEL_JSON_FE_33(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_32(M, __VA_ARGS__))
#define PEL_JSON_FE_34(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_33(M, __VA_ARGS__))
#define PEL_JSON_FE_35(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_34(M, __VA_ARGS__))
#define PEL_JSON_FE_36(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_35(M, __VA_ARGS__))
#define PEL_JSON_FE_37(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_36(M, __VA_ARGS__))
#define PEL_JSON_FE_38(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_37(M, __VA_ARGS__))
#define PEL_JSON_FE_39(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_38(M, __VA_ARGS__))
#define PEL_JSON_FE_40(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_39(M, __VA_ARGS__))
#define PEL_JSON_FE_41(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_40(M, __VA_ARGS__))
#define PEL_JSON_FE_42(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_41(M, __VA_ARGS__))
#define PEL_JSON_FE_43(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_42(M, __VA_ARGS__))
#define PEL_JSON_FE_44(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_43(M, __VA_ARGS__))
#define PEL_JSON_FE_45(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_44(M, __VA_ARGS__))
#define PEL_JSON_FE_46(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_45(M, __VA_ARGS__))
#define PEL_JSON_FE_47(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_46(M, __VA_ARGS__))
#define PEL_JSON_FE_48(M, x, ...) M(x) PEL_JSON_EXPAND(PEL_JSON_FE_47(M, __VA_ARGS__))
// Yields its 49th argument. The fields come first and push the list of macros to the right, so the
// position reveals their count: with two fields, the 47th macro in the list lands in 49th place,
// and that is PEL_JSON_FE_2.
#define PEL_JSON_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, _33, _34, _35, _36, _37, _38, _39, _40, _41, _42, _43, _44, _45, _46, _47, _48, NAME, ...) NAME
// The macros must run from the highest count down to 1 without a gap, or the wrong one is picked.
// The limit is 48 fields; raising it takes a new FE macro, one more parameter in PEL_JSON_PICK and
// one more entry at the head of this list.
#define PEL_JSON_FOR_EACH(M, ...) \
  PEL_JSON_EXPAND(PEL_JSON_PICK(__VA_ARGS__, PEL_JSON_FE_48, PEL_JSON_FE_47, PEL_JSON_FE_46, PEL_JSON_FE_45, PEL_JSON_FE_44, PEL_JSON_FE_43, PEL_JSON_FE_42, PEL_JSON_FE_41, PEL_JSON_FE_40, PEL_JSON_FE_39, PEL_JSON_FE_38, PEL_JSON_FE_37, PEL_JSON_FE_36, PEL_JSON_FE_35, PEL_JSON_FE_34, PEL_JSON_FE_33, PEL_JSON_FE_32, PEL_JSON_FE_31, PEL_JSON_FE_30, PEL_JSON_FE_29, PEL_JSON_FE_28, PEL_JSON_FE_27, PEL_JSON_FE_26, PEL_JSON_FE_25, PEL_JSON_FE_24, PEL_JSON_FE_23, PEL_JSON_FE_22, PEL_JSON_FE_21, PEL_JSON_FE_20, PEL_JSON_FE_19, PEL_JSON_FE_18, PEL_JSON_FE_17, PEL_JSON_FE_16, PEL_JSON_FE_15, PEL_JSON_FE_14, PEL_JSON_FE_13, PEL_JSON_FE_12, PEL_JSON_FE_11, PEL_JSON_FE_10, PEL_JSON_FE_9, PEL_JSON_FE_8, PEL_JSON_FE_7, PEL_JSON_FE_6, PEL_JSON_FE_5, PEL_JSON_FE_4, PEL_JSON_FE_3, PEL_JSON_FE_2, PEL_JSON_FE_1)(M, __VA_ARGS__))
// clang-format on

#define PEL_JSON_VISIT_FIELD(field) visit(#field, field);

// The mutable walk serves reading and the const one writing; both come from the same list, so keys
// and order agree. The member's name becomes the JSON key as spelled, so renaming a member changes
// the format, and a member left out of the list is neither written nor read.
#define PEL_RECORD(Type, ...)                                           \
  static constexpr const char* kRecordName = #Type;                     \
  template <class Visitor>                                              \
  void VisitFields(Visitor& visit) {                                    \
    PEL_JSON_FOR_EACH(PEL_JSON_VISIT_FIELD, __VA_ARGS__)                \
  }                                                                     \
  template <class Visitor>                                              \
  void VisitFields(Visitor& visit) const {                              \
    PEL_JSON_FOR_EACH(PEL_JSON_VISIT_FIELD, __VA_ARGS__)                \
  }

namespace pel {

template <class T>
concept JsonRecord = requires { T::kRecordName; };

namespace json_detail {

inline JsonValue ToValue(const std::string& v) { return JsonValue(v); }
inline JsonValue ToValue(int32_t v) { return JsonValue(static_cast<int64_t>(v)); }
inline JsonValue ToValue(int64_t v) { return JsonValue(v); }
// Goes through the single-precision constructor, which widens by way of the shortest decimal text;
// a plain cast would turn 0.1f into 0.10000000149011612.
inline JsonValue ToValue(float v) { return JsonValue(v); }
inline JsonValue ToValue(double v) { return JsonValue(v); }
inline JsonValue ToValue(bool v) { return JsonValue(v); }
// Declared ahead of the record overload, whose body must already see it: argument-dependent lookup
// searches the namespaces of the argument types, not json_detail.
template <class T>
JsonValue ToValue(const std::vector<T>& list);
template <class T>
JsonValue ToValue(const std::optional<T>& v);

template <JsonRecord T>
JsonValue ToValue(const T& record) {
  JsonValue out = JsonValue::MakeObject();
  // ToValue is chosen anew for each field type, so a nested record comes back to this function.
  auto visit = [&out](const char* name, const auto& field) { out.Set(name, ToValue(field)); };
  record.VisitFields(visit);
  return out;
}

template <class T>
JsonValue ToValue(const std::vector<T>& list) {
  JsonValue out = JsonValue::MakeArray();
  for (const auto& item : list) out.Push(ToValue(item));
  return out;
}

template <class T>
JsonValue ToValue(const std::optional<T>& v) {
  // Absence does not survive a round trip: an empty optional<int32_t> is written as 0 and reads
  // back as an optional holding 0.
  return v ? ToValue(*v) : ToValue(T{});
}

// Writing straight to text, field for field as ToValue builds the tree.
inline void Write(JsonWriter& out, const std::string& v) { out.String(v); }
inline void Write(JsonWriter& out, int32_t v) { out.Integer(v); }
inline void Write(JsonWriter& out, int64_t v) { out.Integer(v); }
inline void Write(JsonWriter& out, float v) { out.Double(JsonValue::Widen(v)); }
inline void Write(JsonWriter& out, double v) { out.Double(v); }
inline void Write(JsonWriter& out, bool v) { out.Bool(v); }
template <class T>
void Write(JsonWriter& out, const std::vector<T>& list);
template <class T>
void Write(JsonWriter& out, const std::optional<T>& v);

template <JsonRecord T>
void Write(JsonWriter& out, const T& record) {
  out.BeginObject();
  auto visit = [&out](const char* name, const auto& field) {
    // Key must come right before its value: it clears the writer's pending comma, so the value
    // follows the colon directly.
    out.Key(name);
    Write(out, field);
  };
  record.VisitFields(visit);
  out.EndObject();
}

template <class T>
void Write(JsonWriter& out, const std::vector<T>& list) {
  out.BeginArray();
  for (const auto& item : list) Write(out, item);
  out.EndArray();
}

template <class T>
void Write(JsonWriter& out, const std::optional<T>& v) {
  if (v) {
    Write(out, *v);
  } else {
    Write(out, T{});
  }
}

/// Each reader returns an empty text on success, else what was wrong.
std::string FromValue(const JsonValue& v, std::string& out);
std::string FromValue(const JsonValue& v, int32_t& out);
std::string FromValue(const JsonValue& v, int64_t& out);
std::string FromValue(const JsonValue& v, float& out);
std::string FromValue(const JsonValue& v, double& out);
std::string FromValue(const JsonValue& v, bool& out);
template <class T>
std::string FromValue(const JsonValue& v, std::vector<T>& out);
template <class T>
std::string FromValue(const JsonValue& v, std::optional<T>& out);

template <JsonRecord T>
std::string FromValue(const JsonValue& v, T& out) {
  // Null is refused here, though a null member is skipped below, so a top-level null does not
  // parse as a record of defaults.
  if (v.kind() != JsonValue::Kind::Object) return ": expected an object";
  std::string error;
  auto visit = [&](const char* name, auto& field) {
    // The generated walk cannot be broken off, so the fields after the first failure are passed
    // over here and the first error is the one kept.
    if (!error.empty()) return;
    const JsonValue* member = v.Find(name);
    // Null counts as absent whatever the field's type, so the field keeps what its initializer
    // gave it.
    if (!member || member->isNull()) return;
    std::string inner = FromValue(*member, field);
    // The path grows from the inside out. For a list of lists named rows whose item 2 is an
    // object, the inner text ": expected a list" becomes "[2]: expected a list" and here
    // ".rows[2]: expected a list".
    if (!inner.empty()) error = std::string(".") + name + inner;
  };
  // A failure leaves the fields before it already set in out, so callers must drop the record when
  // the returned text is not empty.
  out.VisitFields(visit);
  return error;
}

template <class T>
std::string FromValue(const JsonValue& v, std::vector<T>& out) {
  if (v.kind() != JsonValue::Kind::Array) return ": expected a list";
  // Filled apart and moved over at the end, so a failed read leaves out as it was, and a list that
  // parses replaces any default items instead of adding to them. A null item stays a
  // value-initialized T.
  std::vector<T> items(v.items().size());
  for (size_t i = 0; i < items.size(); ++i) {
    std::string inner = v.items()[i].isNull() ? std::string() : FromValue(v.items()[i], items[i]);
    if (!inner.empty()) return "[" + std::to_string(i) + "]" + inner;
  }
  out = std::move(items);
  return {};
}

template <class T>
std::string FromValue(const JsonValue& v, std::optional<T>& out) {
  // Reads into a fresh T, so a value already in out is neither merged nor changed on failure.
  T value{};
  std::string error = FromValue(v, value);
  if (error.empty()) out = std::move(value);
  return error;
}

/// Logs "JSON record <name> does not parse: <problem>".
void LogParseFailure(const char* recordName, const std::string& problem);

}  // namespace json_detail

template <JsonRecord T>
JsonValue ToJsonValue(const T& record) {
  return json_detail::ToValue(record);
}

/// The record as compact JSON text, every field present, in declaration order.
template <JsonRecord T>
std::string ToJson(const T& record) {
  std::string text;
  JsonWriter out(text);
  json_detail::Write(out, record);
  return text;
}

/// The record read from a value tree; nullopt (with one log line) when it does not parse.
template <JsonRecord T>
std::optional<T> FromJsonValue(const JsonValue& value) {
  T record{};
  std::string error = json_detail::FromValue(value, record);
  if (!error.empty()) {
    // Putting the record's name in front completes the path, as in "Grid.rows[2]: expected a
    // list".
    json_detail::LogParseFailure(T::kRecordName, std::string(T::kRecordName) + error);
    return std::nullopt;
  }
  return record;
}

/// The record read from JSON text; nullopt (with one log line) when it does not parse.
template <JsonRecord T>
std::optional<T> FromJson(const std::string& text) {
  std::string error;
  std::optional<JsonValue> value = JsonValue::Parse(text, &error);
  if (!value) {
    json_detail::LogParseFailure(T::kRecordName, error);
    return std::nullopt;
  }
  return FromJsonValue<T>(*value);
}

}  // namespace pel
