#include "text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FormatText, CutsAtTheBufferLimit) {
  std::string big(5000, 'x');
  char out[kTextSize];
  FormatText(out, "argv[%d]=%s", 1, big.c_str());
  std::string text(out);
  EXPECT_EQ(text.size(), kTextSize - 1);
  EXPECT_EQ(text.substr(0, 10), "argv[1]=xx");
}

TEST(FormatText, ArgumentsAreNeverFormats) {
  char out[kTextSize];
  FormatText(out, "argv[%d]=%s", 2, "%s%n%x");
  EXPECT_STREQ(out, "argv[2]=%s%n%x");
}

TEST(IsLeadByte, FollowsTheShiftJisRanges) {
  for (int b = 0; b < 256; ++b) {
    bool expected = (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
    EXPECT_EQ(IsLeadByte(static_cast<char>(b)), expected) << "byte " << b;
  }
}

TEST(FirstToken, SkipsOnlyTheDelimiters) {
  EXPECT_EQ(FirstToken("", " \n"), std::string_view::npos);
  EXPECT_EQ(FirstToken("  \n \n", " \n"), std::string_view::npos);
  EXPECT_EQ(FirstToken("  \tx", " "), 2u);
}

}  // namespace
