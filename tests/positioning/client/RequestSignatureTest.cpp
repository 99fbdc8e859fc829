/*
 * Checks the request signature in stages: the joined input, its lower-case digest and the
 * upper-case sign, each against a fixed expected string.
 */
#include <gtest/gtest.h>

#include "positioning/client/RequestSignature.h"

namespace pel {
namespace {

TEST(RequestSignatureTest, ValuesJoinInOrdinalKeyOrderWithFiveDecimalsAndTheSalt) {
  // The keys sort as lat, lng, phonetype, timestamp. 116.3402556 becomes 116.34026, so decimals
  // are rounded rather than cut, while the integer timestamp gets none.
  SignParameters parameters{{"lng", 116.3402556}, {"lat", 40.0365549}, {"timestamp", int64_t{1700000000123}},
                            {"phonetype", std::string("Android")}};
  EXPECT_EQ(SignatureInput(parameters, "salt"), "40.03655116.34026Android1700000000123salt");
  SignParameters report{{"err_msg", std::string("NOSESSION")}, {"err_code", std::string("10009")}};
  EXPECT_EQ(SignatureInput(report, ""), "10009NOSESSION");
  // Upper case sorts before lower case in ordinal order.
  EXPECT_EQ(SignatureInput({{"b", std::string("1")}, {"B", std::string("2")}}, ""), "21");
}

TEST(RequestSignatureTest, SignIsTheUpperCaseMd5OfTheInput) {
  // RFC 1321's test vector: MD5("abc").
  SignParameters parameters{{"a", std::string("ab")}};
  // The value "ab" followed by the salt "c" makes the vector's input; the key takes no part.
  EXPECT_EQ(SignatureDigest(parameters, "c"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(RequestSign(parameters, "c"), "900150983CD24FB0D6963F7D28E17F72");
}

}  // namespace
}  // namespace pel
