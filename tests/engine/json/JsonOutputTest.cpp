// JSON text written by value trees and records, and objects with many keys, against the JSON
// library's own reading and writing of the same documents.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "engine/json/JsonRecord.h"

namespace pel {
namespace {

using Reference = nlohmann::ordered_json;

// Rebuilds a value tree in the library's type, recursing through lists and objects. The ordered
// variant keeps keys in insertion order, which a byte-for-byte comparison depends on; null takes
// the default branch.
Reference ToReference(const JsonValue& v) {
  switch (v.kind()) {
    case JsonValue::Kind::Bool: return v.asBool();
    case JsonValue::Kind::Integer: return v.asInteger();
    case JsonValue::Kind::Float: return v.asDouble();
    case JsonValue::Kind::String: return v.asString();
    case JsonValue::Kind::Array: {
      Reference out = Reference::array();
      for (const auto& item : v.items()) out.push_back(ToReference(item));
      return out;
    }
    case JsonValue::Kind::Object: {
      Reference out = Reference::object();
      for (const auto& [key, item] : v.members()) out[key] = ToReference(item);
      return out;
    }
    default: return nullptr;
  }
}

// Indent -1 gives compact text, false leaves non-ASCII characters unescaped, and replace writes
// U+FFFD for broken UTF-8 where the library would otherwise throw.
std::string ReferenceDump(const Reference& j) { return j.dump(-1, ' ', false, Reference::error_handler_t::replace); }

/// Texts made of pieces that each need care: escapes, controls, valid and broken UTF-8.
class Texts {
 public:
  explicit Texts(std::mt19937& rng) : rng_(rng) {}
  std::string Next() {
    // Joined pieces can form new sequences: "\xC3" followed by "\x80" is a valid two-byte
    // character, while either alone is broken. The zero byte needs the count constructor, because
    // a plain literal would end at it and give an empty string.
    static const std::string pieces[] = {
        "a", "plain words ", "\"", "\\", "/", "\b", "\f", "\n", "\r", "\t", "\x01", "\x1f", "\x7f", "é", "登机口",
        "😀", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF5", "\xFF", "\x80", "\xC3",
        "\xE2\x82", "\xF0\x9F\x98", "\xC3(", "\xE2\x28\xA1", "\xF0\x9F\x98\"", std::string(1, '\0')};
    std::string out;
    int count = std::uniform_int_distribution<int>(0, 6)(rng_);
    for (int i = 0; i < count; ++i) {
      size_t pick = std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(rng_);
      out += pieces[pick];
    }
    return out;
  }

 private:
  std::mt19937& rng_;
};

// Mixes three sources: listed edge cases, random fractions scaled by powers of two from -60 to 80
// to vary the exponent, and multiples of 1/64, which are exact in binary and have short decimals,
// such as 1/64 = 0.015625.
double NextDouble(std::mt19937& rng) {
  static const double edges[] = {0.0, -0.0, 1.0, -1.5, 0.1, 1e21, 1e-7, 123456789.0, 1e15, 1e16, 1e-5, 5e-324,
                                 std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN(), 3.14159265358979};
  std::uniform_int_distribution<int> way(0, 2);
  switch (way(rng)) {
    case 0: return edges[std::uniform_int_distribution<size_t>(0, std::size(edges) - 1)(rng)];
    case 1: return std::ldexp(std::uniform_real_distribution<double>(-1, 1)(rng), std::uniform_int_distribution<int>(-60, 80)(rng));
    default: return static_cast<double>(std::uniform_int_distribution<int64_t>(-1000000, 1000000)(rng)) / 64;
  }
}

JsonValue RandomTree(std::mt19937& rng, Texts& texts, int depth) {
  // Past depth 3 only the scalar cases 0 to 5 can be drawn, so lists and objects sit at depths 0
  // to 3 and the recursion ends.
  switch (std::uniform_int_distribution<int>(0, depth > 3 ? 5 : 7)(rng)) {
    case 0: return JsonValue();
    case 1: return JsonValue(rng() % 2 == 0);
    case 2: return JsonValue(std::uniform_int_distribution<int64_t>(INT64_MIN, INT64_MAX)(rng));
    case 3: return JsonValue(NextDouble(rng));
    case 4: return JsonValue(static_cast<float>(NextDouble(rng)));
    case 5: return JsonValue(texts.Next());
    case 6: {
      JsonValue list = JsonValue::MakeArray();
      for (int i = static_cast<int>(rng() % 5); i > 0; --i) list.Push(RandomTree(rng, texts, depth + 1));
      return list;
    }
    default: {
      JsonValue object = JsonValue::MakeObject();
      // Next can return the same key twice, the empty text included, so Set is also exercised on
      // keys that are already there.
      for (int i = static_cast<int>(rng() % 6); i > 0; --i) object.Set(texts.Next(), RandomTree(rng, texts, depth + 1));
      return object;
    }
  }
}

TEST(JsonOutputTest, ValueTreesAreWrittenByteForByteAsTheLibraryWritesThem) {
  // The fixed seed repeats the same sequence on each run of a build, so the tree number in a
  // failure message is enough to find the case again.
  std::mt19937 rng(5);
  Texts texts(rng);
  for (int i = 0; i < 3000; ++i) {
    JsonValue tree = RandomTree(rng, texts, 0);
    ASSERT_EQ(tree.Dump(), ReferenceDump(ToReference(tree))) << "tree " << i;
  }
  JsonValue extremes = JsonValue::MakeArray();
  for (int64_t n : {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), int64_t{0}}) extremes.Push(n);
  for (float f : {0.1f, 1e-7f, 3.4e38f, 16777217.0f, -0.0f, std::numeric_limits<float>::infinity()}) extremes.Push(f);
  EXPECT_EQ(extremes.Dump(), ReferenceDump(ToReference(extremes)));
  // The literal text pins the float rules: 0.1f prints as 0.1 and not as its widened double
  // 0.10000000149011612, 16777217 has no float of its own and becomes 16777216.0, negative zero
  // keeps its sign, and infinity becomes null.
  EXPECT_EQ(extremes.Dump(), "[-9223372036854775808,9223372036854775807,0,0.1,1e-07,3.4e+38,16777216.0,-0.0,null]");
}

struct Leg {
  float x = 0;
  double heading = 0;
  std::string note;
  PEL_RECORD(Leg, x, heading, note)
};

struct Route {
  int32_t id = 0;
  int64_t stamp = 0;
  bool open = false;
  std::string name;
  std::vector<Leg> legs;
  std::vector<std::string> tags;
  std::vector<std::vector<int32_t>> grid;
  // spare is never set below and given is set about half the time, so empty and filled optionals
  // are both written.
  std::optional<Leg> spare;
  std::optional<Leg> given;
  PEL_RECORD(Route, id, stamp, open, name, legs, tags, grid, spare, given)
};

// ToJson and the dump of ToJsonValue must agree on each record. As the test above ties Dump to the
// library's output, this ties the record writer to it too.
TEST(JsonOutputTest, RecordsAreWrittenAsTheirValueTrees) {
  std::mt19937 rng(9);
  Texts texts(rng);
  for (int i = 0; i < 500; ++i) {
    Route r;
    r.id = static_cast<int32_t>(rng());
    // Shifting a 32-bit draw by 20 gives values up to 52 bits, which would show a stamp cut to 32
    // bits.
    r.stamp = static_cast<int64_t>(rng()) << 20;
    r.open = rng() % 2;
    r.name = texts.Next();
    for (int k = static_cast<int>(rng() % 4); k > 0; --k) {
      r.legs.push_back({static_cast<float>(NextDouble(rng)), NextDouble(rng), texts.Next()});
    }
    for (int k = static_cast<int>(rng() % 3); k > 0; --k) r.tags.push_back(texts.Next());
    if (rng() % 2) r.grid = {{1, -2}, {}, {static_cast<int32_t>(rng())}};
    if (rng() % 2) r.given = Leg{0.25f, -1e300, texts.Next()};
    ASSERT_EQ(ToJson(r), ToJsonValue(r).Dump()) << "record " << i;
  }
}

// Builds compact text whose keys are numbered in order: a count of 3 gives {"k0":0,"k1":1,"k2":2}.
// Being compact, it can also be compared directly with a dump.
std::string ManyKeys(int count) {
  std::string text = "{";
  for (int i = 0; i < count; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  return text + "}";
}

TEST(JsonOutputTest, ObjectsWithManyKeysKeepTheirOrder) {
  auto v = JsonValue::Parse(ManyKeys(20000));
  ASSERT_TRUE(v);
  const auto& members = v->members();
  ASSERT_EQ(members.size(), 20000u);
  // The stride of 397 samples 51 places across the object; the dump at the end compares all of
  // them.
  for (int i = 0; i < 20000; i += 397) {
    EXPECT_EQ(members[static_cast<size_t>(i)].first, "k" + std::to_string(i));
    ASSERT_NE(v->Find("k" + std::to_string(i)), nullptr);
    EXPECT_EQ(v->Find("k" + std::to_string(i))->asInteger(), i);
  }
  EXPECT_EQ(v->Find("k20000"), nullptr);
  EXPECT_EQ(v->Dump(), ManyKeys(20000));
}

TEST(JsonOutputTest, RepeatedKeysKeepTheFirstPlaceAndTheLastValue) {
  // Small and large objects, the large ones past the size at which lookups are indexed.
  for (int count : {3, 15, 16, 17, 40, 300}) {
    std::string text = ManyKeys(count);
    // Drops the closing brace so that repeated keys can be added. For a count of 3 the text goes
    // on with k1, k2 and k1 again, and the result must still have three members, with k1 second
    // and null.
    text.pop_back();
    text += ",\"k1\":\"again\",\"k" + std::to_string(count - 1) + "\":{\"nested\":[1]},\"k1\":null}";
    auto v = JsonValue::Parse(text);
    ASSERT_TRUE(v) << count;
    EXPECT_EQ(v->Dump(), ReferenceDump(Reference::parse(text))) << count;
    ASSERT_EQ(v->members().size(), static_cast<size_t>(count));
    EXPECT_EQ(v->members()[1].first, "k1");
    EXPECT_TRUE(v->Find("k1")->isNull());

    JsonValue built = *v;
    built.Set("k0", "set");
    // A new key goes to the end, at index count, while setting k0 above replaces its value in
    // place.
    built.Set("new", 1);
    EXPECT_EQ(built.members()[0].first, "k0");
    EXPECT_EQ(built.Find("k0")->asString(), "set");
    EXPECT_EQ(built.members()[static_cast<size_t>(count)].first, "new");
    EXPECT_EQ(built.members().size(), static_cast<size_t>(count + 1));
  }
}

TEST(JsonOutputTest, ParsedTextsReadAsTheLibraryReadsThem) {
  const char* texts[] = {
      R"({"a":1,"b":[true,false,null],"c":{"d":"e\u00e9\ud83d\ude00\n"},"a":2})",
      R"([1.5e300,-0.0,0,-12,18446744073709551615,9223372036854775807,1E2,0.1])",
      R"("just a text")", "  [ ]  ", "{}",
  };
  for (const char* text : texts) {
    auto v = JsonValue::Parse(text);
    ASSERT_TRUE(v) << text;
    // Of these texts only the number list has more than four elements, so the replacement below
    // touches just its 18446744073709551615.
    Reference reference = Reference::parse(text);
    // Integers past 64 signed bits are kept as doubles.
    if (reference.is_array() && reference.size() > 4) reference[4] = 18446744073709551615.0;
    EXPECT_EQ(v->Dump(), ReferenceDump(reference)) << text;
  }
  // Not all of these are broken syntax: 1e999 is well formed but overflows a double, and "1 2"
  // holds a complete value followed by more text.
  for (const char* bad : {"", "{", "[1,]", "{\"a\"}", "1 2", "[1e999]", "{\"a\":1}x", "\"\\x\"", "nul"}) {
    EXPECT_FALSE(JsonValue::Parse(bad)) << bad;
  }
}

}  // namespace
}  // namespace pel
