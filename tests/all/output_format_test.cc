#include "output_format.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(OutputFormat, EveryByteOfNoUtf8CharacterIsEscaped) {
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

}  // namespace
