#include "output_format.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(OutputFormat, GnuLines) {
  EXPECT_EQ(FormatFinding(OutputFormat::kGnu, "d/a.txt", 12, Severity::kError, "x y"),
            "d/a.txt:12: error: x y\n");
  EXPECT_EQ(FormatFinding(OutputFormat::kGnu, "C:\\g\\a.txt", 0, Severity::kWarning, "w"),
            "C:\\g\\a.txt: warning: w\n");
  // Control bytes are escaped, so that a finding stays one line, and so is
  // a byte of no UTF-8 character (a Shift-JIS name's); a backslash stays.
  EXPECT_EQ(FormatFinding(OutputFormat::kGnu, "a\nb\tc\rd\x1b\x7f\x01\x83\x5c%:,.txt"s, 3,
                          Severity::kError, "t\n\xff"),
            "a\\nb\\tc\\rd\\x1b\\x7f\\x01\\x83\\%:,.txt:3: error: t\\n\\xff\n");
}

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

TEST(OutputFormat, GithubEscaping) {
  EXPECT_EQ(FormatFinding(OutputFormat::kGithub, "d/a.txt", 12, Severity::kError, "x"),
            "::error file=d/a.txt,line=12::x\n");
  EXPECT_EQ(FormatFinding(OutputFormat::kGithub, "a.txt", 0, Severity::kWarning, "w"),
            "::warning file=a.txt::w\n");
  // Properties escape % : and ,; the message only %. CR and LF are
  // escaped as in the GNU lines before GitHub sees them.
  EXPECT_EQ(FormatFinding(OutputFormat::kGithub, "C:\\%a,b:c\r\nd.txt", 5, Severity::kError,
                          "50% a:b,c\r\nd"),
            "::error file=C%3A\\%25a%2Cb%3Ac\\r\\nd.txt,line=5::50%25 a:b,c\\r\\nd\n");
  // Every other control byte and every byte of no UTF-8 character as the
  // GNU lines write them.
  EXPECT_EQ(FormatMended(OutputFormat::kGithub, "a\tb\x1b\x91\xe6.txt", 2, "m\x7f"),
            "::notice file=a\\tb\\x1b\\x91\\xe6.txt,line=2::mended: m\\x7f\n");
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
