/*
 * Checks the text helpers of the output: EscapeControlBytes, which makes bytes that are not valid
 * UTF-8 visible, and the two summary lines built from a Totals. The summaries also depend on the
 * language set with SetLanguage, which outlives a single test, so a test that changes it has to
 * set it back.
 */
#include "output_format.h"

#include <gtest/gtest.h>

#include <string>

#include "catalog.h"

namespace {

using namespace std::string_literals;

TEST(OutputFormat, EveryByteOfNoUtf8CharacterIsEscaped) {
  // In a broken sequence each byte is escaped by itself, and the ASCII after it stays. C0 AF and
  // E0 80 AF are both long spellings of '/', and F4 90 80 80 would be U+110000, one past the end.
  // Literals are split where a following '1' or 'a' would be read as part of the hex escape.
  const std::pair<std::string, std::string> cases[] = {
      {"\0z"s, "\\x00z"},
      {"第1話.txt", "第1話.txt"},                            // UTF-8 stays
      {"\x91\xe6" "1\x98\x62.txt", "\\x91\\xe6" "1\\x98b.txt"},  // 第1話 in Shift-JIS
      {"\xc3\xa9\xf0\x9f\x98\x80", "\xc3\xa9\xf0\x9f\x98\x80"},  // two and four bytes
      {"\xc3", "\\xc3"},                                  // cut at the end
      {"\xe3\x81" "a", "\\xe3\\x81" "a"},                  // cut before an ASCII byte
      {"\xc0\xaf\xe0\x80\xaf", "\\xc0\\xaf\\xe0\\x80\\xaf"},    // overlong forms
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                // a surrogate
      {"\xf4\x90\x80\x80\xf5", "\\xf4\\x90\\x80\\x80\\xf5"},  // past U+10FFFF
      {"\xef\xbf\xbf\xf4\x8f\xbf\xbf", "\xef\xbf\xbf\xf4\x8f\xbf\xbf"},  // the last ones
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(EscapeControlBytes(in), out) << in;
}

TEST(OutputFormat, Summary) {
  Totals t;
  t.checked = 1000;
  t.with_findings = 3;
  t.findings = 12;
  t.not_checked = 1;
  EXPECT_EQ(FormatSummary(t), "1000 scripts checked, 3 with findings, 12 findings, 1 not checked\n");
}

Totals AllCounts(unsigned long long n) {
  Totals t;
  t.checked = t.with_findings = t.findings = t.not_checked = t.mended_scripts = t.mended_faults = n;
  return t;
}

// English says one and more than one apart, each count on its own;
// Japanese counts all alike.
TEST(OutputFormat, SummaryCountsOneAndMoreApart) {
  struct Case {
    unsigned long long n;
    const char* summary;
    const char* mend_summary;
  };
  // Zero takes the plural like two, and "with findings" and "not checked" have the same form for
  // every count.
  const Case english[] = {
      {0, "0 scripts checked, 0 with findings, 0 findings, 0 not checked\n",
       "0 scripts checked, 0 scripts mended, 0 faults mended, 0 with findings, 0 findings left, 0 not checked\n"},
      {1, "1 script checked, 1 with findings, 1 finding, 1 not checked\n",
       "1 script checked, 1 script mended, 1 fault mended, 1 with findings, 1 finding left, 1 not checked\n"},
      {2, "2 scripts checked, 2 with findings, 2 findings, 2 not checked\n",
       "2 scripts checked, 2 scripts mended, 2 faults mended, 2 with findings, 2 findings left, 2 not checked\n"},
  };
  for (const Case& c : english) {
    EXPECT_EQ(FormatSummary(AllCounts(c.n)), c.summary);
    EXPECT_EQ(FormatMendSummary(AllCounts(c.n)), c.mend_summary);
  }
  // With 1, 2 and 0 in one line, a form chosen once for the whole line would show.
  Totals mixed = AllCounts(2);
  mixed.checked = 1;
  mixed.findings = 0;
  EXPECT_EQ(FormatSummary(mixed), "1 script checked, 2 with findings, 0 findings, 2 not checked\n");
  SetLanguage(Language::kJapanese);
  for (unsigned long long n : {0ULL, 1ULL, 2ULL}) {
    std::string k = std::to_string(n);
    EXPECT_EQ(FormatSummary(AllCounts(n)), "チェックしたスクリプト " + k + " 件、指摘のあるスクリプト " + k + " 件、指摘 " + k +
                                               " 件、チェックできなかったもの " + k + " 件\n");
    EXPECT_EQ(FormatMendSummary(AllCounts(n)), "チェックしたスクリプト " + k + " 件、修正したスクリプト " + k +
                                                   " 件、修正した誤り " + k + " 件、指摘のあるスクリプト " + k +
                                                   " 件、残った指摘 " + k + " 件、チェックできなかったもの " + k + " 件\n");
  }
  // Without this, tests that run later in the same process would get Japanese texts.
  SetLanguage(Language::kEnglish);
}

}  // namespace
