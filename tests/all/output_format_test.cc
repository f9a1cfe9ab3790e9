#include "output_format.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(OutputFormat, GnuLines) {
  EXPECT_EQ(FormatFinding(OutputFormat::kGnu, "d/a.txt", 12, Severity::kError, "x y"),
            "d/a.txt:12: error: x y\n");
  EXPECT_EQ(FormatFinding(OutputFormat::kGnu, "C:\\g\\a.txt", 0, Severity::kWarning, "w"),
            "C:\\g\\a.txt: warning: w\n");
  // Control bytes are escaped, so that a finding stays one line; every other
  // byte, a backslash or a Shift-JIS one included, stays as it is.
  EXPECT_EQ(FormatFinding(OutputFormat::kGnu, "a\nb\tc\rd\x1b\x7f\x01\x83\x5c%:,.txt"s, 3,
                          Severity::kError, "t\n"),
            "a\\nb\\tc\\rd\\x1b\\x7f\\x01\x83\x5c%:,.txt:3: error: t\\n\n");
  EXPECT_EQ(EscapeControlBytes("\0z"s), "\\x00z");
}

TEST(OutputFormat, GithubEscaping) {
  EXPECT_EQ(FormatFinding(OutputFormat::kGithub, "d/a.txt", 12, Severity::kError, "x"),
            "::error file=d/a.txt,line=12::x\n");
  EXPECT_EQ(FormatFinding(OutputFormat::kGithub, "a.txt", 0, Severity::kWarning, "w"),
            "::warning file=a.txt::w\n");
  // Properties escape % CR LF : and ,; the message only % CR LF.
  EXPECT_EQ(FormatFinding(OutputFormat::kGithub, "C:\\%a,b:c\r\nd.txt", 5, Severity::kError,
                          "50% a:b,c\r\nd"),
            "::error file=C%3A\\%25a%2Cb%3Ac%0D%0Ad.txt,line=5::50%25 a:b,c%0D%0Ad\n");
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
