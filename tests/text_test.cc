/*
 * Pins the edges of the text helpers: where formatted output is cut, which byte values count as
 * the first or second byte of a double-byte character, and where the first token starts.
 */
#include "text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FormatText, CutsAtTheBufferLimit) {
  std::string big(5000, 'x');
  char out[kTextSize];
  FormatText(out, "argv[%d]=%s", 1, big.c_str());
  std::string text(out);
  // The last slot holds the terminating zero.
  EXPECT_EQ(text.size(), kTextSize - 1);
  EXPECT_EQ(text.substr(0, 10), "argv[1]=xx");
}

TEST(FormatText, ArgumentsAreNeverFormats) {
  char out[kTextSize];
  FormatText(out, "argv[%d]=%s", 2, "%s%n%x");
  EXPECT_STREQ(out, "argv[2]=%s%n%x");
}

TEST(IsLeadByte, BoundariesOfTheFirstByteRanges) {
  const struct {
    int byte;
    bool lead;
  } cases[] = {{0x00, false}, {0x2f, false}, {0x5c, false}, {0x80, false}, {0x81, true},
               {0x9f, true},  {0xa0, false}, {0xdf, false}, {0xe0, true},  {0xfc, true},
               {0xfd, false}, {0xff, false}};
  for (const auto& c : cases) {
    // Where char is signed, the cast turns 0x80 and above negative, so these cases also cover the
    // range check on negative values.
    EXPECT_EQ(IsLeadByte(static_cast<char>(c.byte)), c.lead) << "byte " << c.byte;
  }
}

TEST(IsTrailByte, BoundariesOfTheSecondByteRange) {
  const struct {
    int byte;
    bool trail;
  } cases[] = {{0x00, false}, {0x2e, false}, {0x2f, false}, {0x3f, false}, {0x40, true},
               {0x5c, true},  {0x7e, true},  {0x7f, false}, {0x80, true},  {0xfc, true},
               {0xfd, false}, {0xff, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsTrailByte(static_cast<char>(c.byte)), c.trail) << "byte " << c.byte;
  }
}

TEST(FirstToken, SkipsOnlyTheDelimiters) {
  EXPECT_EQ(FirstToken("", " \n"), std::string_view::npos);
  EXPECT_EQ(FirstToken("  \n \n", " \n"), std::string_view::npos);
  // The tab is not among the delimiters given, so the token starts at index 2, not at the x.
  EXPECT_EQ(FirstToken("  \tx", " "), 2u);
}

}  // namespace
