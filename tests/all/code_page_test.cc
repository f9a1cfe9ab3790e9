// The code page 932 table's two directions against each other, what
// SjisToUtf8 refuses, and the characters of the JIS mappings that Windows'
// code page lacks, with their twins. Whether the table is Windows' own the
// Windows leg tells (windows.cp932_table_is_windows).
#include "code_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cp932_table.h"

namespace {

std::string BytesOf(std::uint16_t code) {
  std::string bytes;
  if (code >= 0x100) bytes += static_cast<char>(code >> 8);
  bytes += static_cast<char>(code & 0xff);
  return bytes;
}

// Every character the table writes reads back as itself, in one text: the
// bytes of each, then the whole read at once.
TEST(SjisToUtf8, ReadsBackEveryCharacterTheTableWrites) {
  std::string sjis;
  std::string expected;
  for (std::size_t i = 0; i < kCp932EncodeSize; ++i) {
    const Cp932Code& code = kCp932Encode[i];
    sjis += BytesOf(code.bytes);
    std::vector<std::size_t> lost;
    std::string utf8;
    std::string back;
    ASSERT_TRUE(SjisToUtf8(BytesOf(code.bytes), &utf8)) << std::hex << code.bytes;
    ASSERT_TRUE(Utf8ToSjis(utf8, &back, &lost));
    ASSERT_EQ(back, BytesOf(code.bytes)) << std::hex << code.code_point;
    ASSERT_TRUE(lost.empty());
    expected += utf8;
  }
  std::string utf8 = "kept";
  ASSERT_TRUE(SjisToUtf8(sjis, &utf8));
  EXPECT_TRUE(utf8 == "kept" + expected);
}

// A pair Windows reads as a character it writes as another pair: the
// NEC-selected IBM rows and the NEC row 13 read as the IBM rows' or JIS's.
TEST(SjisToUtf8, ReadsBothPairsOfACharacterWrittenAsOne) {
  struct Case {
    const char* sjis;
    const char* utf8;
    const char* written;
  };
  const Case cases[] = {
      {"\xed\x40", "\xe7\xba\x8a", "\xfa\x5c"},  // 纊
      {"\x87\x90", "\xe2\x89\x92", "\x81\xe0"},  // ≒
      {"\xee\xf9", "\xef\xbf\xa2", "\x81\xca"},  // ￢
  };
  for (const Case& c : cases) {
    std::string utf8;
    ASSERT_TRUE(SjisToUtf8(c.sjis, &utf8)) << c.utf8;
    EXPECT_EQ(utf8, c.utf8);
    std::string sjis;
    std::vector<std::size_t> lost;
    ASSERT_TRUE(Utf8ToSjis(utf8, &sjis, &lost));
    EXPECT_EQ(sjis, c.written) << c.utf8;
  }
}

TEST(SjisToUtf8, RefusesWhatIsNoCharacterAndAppendsNothing) {
  const char* const cases[] = {
      "a\x82",       // a lead byte at the end
      "\x82\x20",    // a lead byte before a byte that cannot trail
      "\x85\x40",    // a pair in the trail range that is no character
      "\xa0",        // a single byte that is none
      "\xfd",        // nor this
      "\x82\xa0\x82",
  };
  for (const char* sjis : cases) {
    std::string utf8 = "kept";
    EXPECT_FALSE(SjisToUtf8(sjis, &utf8)) << sjis;
    EXPECT_EQ(utf8, "kept");
  }
}

// The seven characters of the JIS mappings that Windows' code page writes
// as none, each lost as one '?', and its twin, which it holds.
TEST(Cp932Twin, SevenLostCharactersAndTheTwinsThatAreHeld) {
  struct Twin {
    const char* lacked;
    const char* twin;
    const char* twin_bytes;
  };
  const Twin twins[] = {
      {"\u301c", "\uff5e", "\x81\x60"}, {"\u2212", "\uff0d", "\x81\x7c"}, {"\u2016", "\u2225", "\x81\x61"},
      {"\u00a2", "\uffe0", "\x81\x91"}, {"\u00a3", "\uffe1", "\x81\x92"}, {"\u00ac", "\uffe2", "\x81\xca"},
      {"\u2014", "\u2015", "\x81\x5c"},
  };
  for (const Twin& t : twins) {
    std::string sjis;
    std::vector<std::size_t> lost;
    ASSERT_TRUE(Utf8ToSjis(std::string("a") + t.lacked, &sjis, &lost));
    EXPECT_EQ(sjis, "a?") << t.lacked;
    EXPECT_EQ(lost, std::vector<std::size_t>{1}) << t.lacked;
    EXPECT_EQ(Cp932Twin(t.lacked), t.twin);
    sjis.clear();
    ASSERT_TRUE(Utf8ToSjis(t.twin, &sjis, &lost));
    EXPECT_EQ(sjis, t.twin_bytes) << t.twin;
    EXPECT_EQ(Cp932Twin(t.twin), "") << t.twin;
  }
  // Lost, but with no twin: ¥ (0x5C is a backslash to the code page) and 😀.
  EXPECT_EQ(Cp932Twin("\u00a5"), "");
  EXPECT_EQ(Cp932Twin("\xf0\x9f\x98\x80"), "");
}

}  // namespace
