/*
 * Checks TrimBlanks and IsBlank against one table, where IsBlank must be true just when the
 * trimmed text is empty; blanks inside a text and the zero-width space U+200B stay in place.
 */
#include <gtest/gtest.h>

#include "engine/text/Blank.h"

namespace pel {
namespace {

TEST(BlankTest, AnyUnicodeWhiteSpaceIsTrimmedAndCountsAsBlank) {
  struct Case {
    const char* text;
    const char* trimmed;
  };
  for (const Case& c : {Case{"", ""}, Case{" \t\r\n", ""}, Case{"\u3000问询台\u3000", "问询台"},
                        Case{"\u00a0A12 登机口\u00a0", "A12 登机口"}, Case{"\u2003\u200a x \u2028", "x"},
                        Case{"a\u3000b", "a\u3000b"}, Case{"\u200b钻石", "\u200b钻石"}, Case{"钻石", "钻石"}}) {
    EXPECT_EQ(TrimBlanks(c.text), c.trimmed) << c.text;
    EXPECT_EQ(IsBlank(c.text), std::string(c.trimmed).empty()) << c.text;
  }
}

}  // namespace
}  // namespace pel
