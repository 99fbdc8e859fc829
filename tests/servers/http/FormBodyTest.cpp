/*
 * Checks that form bodies decode into ordered name and value pairs, and that encoding fields and
 * decoding them again gives the same fields back.
 */
#include <gtest/gtest.h>

#include "engine/net/Http.h"
#include "servers/http/FormBody.h"

namespace pel::http_server {
namespace {

TEST(FormBodyTest, FieldsAreDecodedInOrderAndPiecesWithoutANameSkipped) {
  struct Case {
    std::string body;
    FormFields fields;
  };
  // Splitting comes before decoding: in k%3D=v%26%2b only the bare = separates, which gives the
  // name "k=" and the value "v&+". A broken escape such as %zz stays as written.
  const Case cases[] = {
      {"a=1&b=x+y", {{"a", "1"}, {"b", "x y"}}},
      {"k%3D=v%26%2b", {{"k=", "v&+"}}},
      {"a=b=c", {{"a", "b=c"}}},
      {"a&b=", {{"a", ""}, {"b", ""}}},
      {"&&=x&a=1&&", {{"a", "1"}}},
      {"a=1&a=2", {{"a", "1"}, {"a", "2"}}},
      {"x=%zz%4&y=%", {{"x", "%zz%4"}, {"y", "%"}}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseForm(c.body), c.fields) << c.body;
}

TEST(FormBodyTest, WhatTheModulesClientEncodesComesBackUnchanged) {
  std::string everyByte;
  // All 256 byte values take part, so the separators, the percent sign and the zero byte must
  // survive as well.
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  const HttpFields fields = {{"timestamp", "1700000000"}, {"err msg", everyByte}, {"sign", "A+B/C="}};
  EXPECT_EQ(ParseForm(FormEncode(fields)), FormFields(fields.begin(), fields.end()));
}

}  // namespace
}  // namespace pel::http_server
