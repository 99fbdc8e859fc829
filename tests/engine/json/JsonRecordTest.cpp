/*
 * Checks the text form of records declared with PEL_RECORD, and the JSON parser itself. Outer
 * mixes plain fields, lists, a nested record and an optional one; the tests write it, read it back
 * and feed it malformed texts, whose reasons arrive as log lines through a Debug listener. The
 * later tests call JsonValue directly for nesting depth, error positions and lookup by path.
 */
#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/json/JsonRecord.h"

namespace pel {
namespace {

struct Inner {
  std::string title;
  int relationId = 0;
  PEL_RECORD(Inner, title, relationId)
};

struct Outer {
  std::string name;
  // A default other than zero lets a test tell an absent key from one read as zero.
  int count = 7;
  float angle = 0;
  bool success = false;
  std::vector<int> ids;
  std::vector<Inner> items;
  std::optional<Inner> extra;
  PEL_RECORD(Outer, name, count, angle, success, ids, items, extra)
};

TEST(JsonRecordTest, WritesEveryFieldInDeclarationOrder) {
  Outer o;
  o.angle = 0.1f;
  o.ids = {11, 12};
  o.items = {{"a", 1}};
  EXPECT_EQ(ToJson(o),
            R"({"name":"","count":7,"angle":0.1,"success":false,"ids":[11,12],"items":[{"title":"a","relationId":1}],)"
            R"("extra":{"title":"","relationId":0}})");
}

TEST(JsonRecordTest, ReadsKnownKeysAndLeavesAbsentOnesAtTheirDefaults) {
  auto o = FromJson<Outer>(R"({"unknown":[1,{"x":2}],"name":"机场","angle":3,"items":[{"title":"t"}],"extra":null})");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->name, "机场");
  EXPECT_EQ(o->count, 7);
  EXPECT_FLOAT_EQ(o->angle, 3.0f);
  ASSERT_EQ(o->items.size(), 1u);
  EXPECT_EQ(o->items[0].title, "t");
  EXPECT_FALSE(o->extra);
  // The round trip is compared as text: an empty extra is written as an Inner with default fields,
  // so the two records need not be equal in memory.
  auto back = FromJson<Outer>(ToJson(*o));
  ASSERT_TRUE(back);
  EXPECT_EQ(ToJson(*back), ToJson(*o));
}

TEST(JsonRecordTest, BadTextsDoNotParseAndNameTheField) {
  struct Case {
    const char* text;
    const char* logged;
  };
  // 4294967296 is 2 to the 32nd, a whole number too large for the field, so its message differs
  // from that for 1.5.
  const Case cases[] = {
      {"not json", "JSON record Outer does not parse: not JSON at line 1, column 2: syntax error while parsing value - invalid literal; last read: 'no'"},
      {"[1]", "JSON record Outer does not parse: Outer: expected an object"},
      {R"({"count":"7"})", "JSON record Outer does not parse: Outer.count: expected an integer"},
      {R"({"count":4294967296})", "JSON record Outer does not parse: Outer.count: integer outside 32 bits"},
      {R"({"count":1.5})", "JSON record Outer does not parse: Outer.count: expected an integer"},
      {R"({"items":[{"title":5}]})", "JSON record Outer does not parse: Outer.items[0].title: expected a text"},
      {R"({"extra":{"relationId":true}})", "JSON record Outer does not parse: Outer.extra.relationId: expected an integer"},
      {R"({"ids":{}})", "JSON record Outer does not parse: Outer.ids: expected a list"},
  };
  std::vector<std::string> lines;
  int id = Debug::AddListener([&](const std::string& m, const std::string&, LogType) { lines.push_back(m); });
  for (const Case& c : cases) {
    lines.clear();
    EXPECT_FALSE(FromJson<Outer>(c.text)) << c.text;
    EXPECT_EQ(lines, std::vector<std::string>{c.logged}) << c.text;
  }
  // The listener holds a reference to lines, so it must go before that vector does.
  Debug::RemoveListener(id);
}

TEST(JsonValueTest, RefusesTextsNestedTooDeepButNotBracketsInStrings) {
  std::string deep(100000, '[');
  std::string error;
  EXPECT_FALSE(JsonValue::Parse(deep + std::string(100000, ']'), &error));
  EXPECT_EQ(error, "nested deeper than 512 levels");
  std::string fine = std::string(500, '[') + std::string(500, ']');
  EXPECT_TRUE(JsonValue::Parse(fine));
  // The escaped quote does not end the string, so the braces after it are still text.
  EXPECT_TRUE(JsonValue::Parse(R"({"a":"[[[[[[\"{{{{"})"));
}

TEST(JsonValueTest, AnErrorNamesTheLineAndTheColumnInCharacters) {
  std::string error;
  EXPECT_FALSE(JsonValue::Parse("[\n  {\"tap\": \"领券中心\" x}\n]", &error));
  // The stray x is the 18th character of its line. Counted in bytes it would be the 26th, as each
  // of the four Chinese characters takes three in UTF-8.
  EXPECT_EQ(error.rfind("not JSON at line 2, column 18: syntax error while parsing object", 0), 0u) << error;
  EXPECT_FALSE(JsonValue::Parse("[1,\n", &error));
  EXPECT_EQ(error.rfind("not JSON at line 2, column 1: ", 0), 0u) << error;
  // Wrong at the first byte of a text of several lines.
  EXPECT_FALSE(JsonValue::Parse("\x1b[1,\n2]\n", &error));
  EXPECT_EQ(error.rfind("not JSON at line 1, column 1: ", 0), 0u) << error;
}

TEST(JsonValueTest, ReadsAnswersByPath) {
  auto v = JsonValue::Parse(R"({"resultData":{"sceneList":[{"sceneInfo":{"arSceneId":5}}]}})");
  ASSERT_TRUE(v);
  const JsonValue* id = v->At("resultData.sceneList.0.sceneInfo.arSceneId");
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->asInteger(), 5);
  EXPECT_EQ(v->At("resultData.sceneList.1"), nullptr);
  EXPECT_EQ(v->At("resultData.missing.x"), nullptr);
}

}  // namespace
}  // namespace pel
