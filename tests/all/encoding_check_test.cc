#include "encoding_check.h"

#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace {

using namespace std::string_literals;

struct EncodingCase {
  const char* name;
  std::string bytes;
  Encoding verdict;
  unsigned long long bad_line;
};

// The script fed in blocks of every size from 1 up, so that a two-byte
// character, the mark and a line end are cut at every place.
EncodingCheck Feed(const std::string& bytes, std::size_t block) {
  EncodingCheck check;
  for (std::size_t i = 0; i < bytes.size(); i += block) {
    FeedEncodingCheck(&check, bytes.data() + i, std::min(block, bytes.size() - i));
  }
  return check;
}

TEST(EncodingCheck, VerdictsAtEveryBlockSize) {
  const EncodingCase cases[] = {
      {"ascii", "#bg 01\r\n/ x\r\n", Encoding::kShiftJis, 0},
      {"empty", "", Encoding::kShiftJis, 0},
      {"shift_jis", Sjis("「おはよう」\r\n＃bg\r\nｱｲｳ\r\n"), Encoding::kShiftJis, 0},
      {"bom", "\xef\xbb\xbf#a\r\n", Encoding::kUtf8Bom, 0},
      {"bom_alone", "\xef\xbb\xbf", Encoding::kUtf8Bom, 0},
      {"bom_cut", "\xef\xbb", Encoding::kShiftJis, 0},
      {"utf8", "#a\r\n「おはよう」\r\n", Encoding::kUtf8, 2},
      // Bytes that are valid in both: nothing tells them apart.
      {"utf8_and_shift_jis", "\xc3\xa9", Encoding::kShiftJis, 0},
      {"lone_0x80", "#a\r\n#b\r\n\x80\r\n", Encoding::kNotShiftJis, 3},
      {"0xa0", "x\xa0", Encoding::kNotShiftJis, 1},
      {"0xfd", "\xfd", Encoding::kNotShiftJis, 1},
      {"lead_before_line_feed", "a\x82\nb\r\n", Encoding::kNotShiftJis, 1},
      {"lead_at_end", "a\r\nb\x82", Encoding::kNotShiftJis, 2},
      {"bad_trail", "\x82\x20", Encoding::kNotShiftJis, 1},
      {"trail_0x7f", "\x82\x7f", Encoding::kNotShiftJis, 1},
      {"broken_utf8_not_utf8", "\xe3\x81\r\n\xff", Encoding::kNotShiftJis, 2},
      {"overlong_utf8", "\xc0\xaf\x80", Encoding::kNotShiftJis, 1},
      {"surrogate_utf8", "\xed\xa0\x80\xa0", Encoding::kNotShiftJis, 1},
      // Nothing after 0x1A is read by the check, so nothing there counts.
      {"after_end_of_text", "#a\r\n\x1a\xff\xff", Encoding::kShiftJis, 0},
      {"lead_then_end_of_text", "#a\x82\x1a\x40", Encoding::kNotShiftJis, 1},
  };
  for (const EncodingCase& c : cases) {
    for (std::size_t block = 1; block <= c.bytes.size() + 1; ++block) {
      EncodingCheck check = Feed(c.bytes, block);
      EXPECT_EQ(FinishEncodingCheck(&check), c.verdict) << c.name << " block " << block;
      if (c.verdict == Encoding::kNotShiftJis || c.verdict == Encoding::kUtf8) {
        EXPECT_EQ(check.bad_line, c.bad_line) << c.name << " block " << block;
      }
    }
  }
}

TEST(EncodingCheck, LongLinesAreNoticed) {
  // 1021 bytes fit one piece of the check; 1022 and a line feed make two.
  for (std::size_t block : {1u, 7u, 4096u}) {
    EncodingCheck short_lines = Feed(std::string(1021, 'x') + "\n" + std::string(1021, 'y'), block);
    EXPECT_FALSE(short_lines.long_line) << block;
    EncodingCheck long_line = Feed("a\n" + std::string(1022, 'x') + "\n", block);
    EXPECT_TRUE(long_line.long_line) << block;
  }
}

TEST(EncodingCheck, FaultFarIntoALargeScriptGivesItsLine) {
  std::string line = Sjis("「今日もいい天気だね」\r\n");
  std::string script;
  for (int i = 0; i < 50000; ++i) script += line;
  script += "\x81\x20";
  EncodingCheck check = Feed(script, 65536);
  EXPECT_EQ(FinishEncodingCheck(&check), Encoding::kNotShiftJis);
  EXPECT_EQ(check.bad_line, 50001u);
}

}  // namespace
