#include <gtest/gtest.h>

#include "engine/text/Utf16.h"

namespace pel {
namespace {

TEST(Utf16Test, CountsAndCutsInUtf16UnitsWithoutSplittingCharacters) {
  const std::string mixed = "a机😀b";  // 1 + 1 + 2 + 1 units
  EXPECT_EQ(Utf16Length(mixed), 5u);
  EXPECT_EQ(Utf16Length(""), 0u);
  struct Case {
    size_t start, count;
    const char* expected;
  };
  const Case cases[] = {
      {0, 2, "a机"}, {0, 3, "a机"},  // the emoji would be cut in half
      {0, 4, "a机😀"}, {2, 2, "😀"}, {3, 2, "b"},  // starting inside the emoji skips it
      {1, std::string::npos, "机😀b"}, {9, 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16Substring(mixed, c.start, c.count), c.expected) << c.start << "+" << c.count;
  EXPECT_EQ(Utf16Length("\xff\xfe"), 2u) << "stray bytes count one unit each";
}

}  // namespace
}  // namespace pel
