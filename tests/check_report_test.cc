#include "check_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "run_state.h"
#include "test_util.h"

namespace {

using CheckReportTest = ReportTest;

TEST_F(CheckReportTest, EntryForms) {
  struct {
    const char* label;
    const char* text;
    const char* report;  // UTF-8, LF for CR LF
  } cases[] = {
      {"L", "T", "L：T\n"},
      {"L", nullptr, "L"},
      {nullptr, "T", "：T\n"},
      {nullptr, nullptr, ""},
      {"", "", "：\n"},
      {"7行目", "line\n", "7行目：line\n\n"},
      {"a\nb", "c\nd", "a\nb：c\nd\n"},
  };
  for (const auto& c : cases) {
    std::remove(ReportPath().c_str());
    std::string label = c.label != nullptr ? Sjis(c.label) : "";
    std::string text = c.text != nullptr ? Sjis(c.text) : "";
    EXPECT_EQ(WriteCheck(c.label != nullptr ? label.c_str() : nullptr,
                         c.text != nullptr ? text.c_str() : nullptr),
              1);
    EXPECT_EQ(Report(), ReportBytes(c.report)) << c.report;
  }
  EXPECT_EQ(WriteErrorFlag, 0);
}

TEST_F(CheckReportTest, LoneCrIsWrittenAsItIs) {
  WriteCheck("x", "a\rb\r");
  EXPECT_EQ(Report(), "x\x81\x46" "a\rb\r\r\n");
}

TEST_F(CheckReportTest, EntriesAreAppended) {
  WriteCheck("A", nullptr);
  WriteCheck("B", "t");
  WriteCheck("C", "u");
  EXPECT_EQ(Report(), ReportBytes("AB：t\nC：u\n"));
}

TEST_F(CheckReportTest, LongEntryIsWrittenWhole) {
  // Line feeds at every position of the writer's buffer.
  std::string label;
  for (int i = 0; i < 3000; ++i) label += (i % 7 == 0) ? "\n" : "abc";
  std::string expected;
  for (char c : label) {
    if (c == '\n') expected += '\r';
    expected += c;
  }
  ASSERT_EQ(WriteCheck(label.c_str(), "t"), 1);
  EXPECT_EQ(Report(), expected + "\x81\x46t\r\n");
}

TEST_F(CheckReportTest, UnopenableReportLosesTheEntryAndSaysSo) {
  MakeDirectory(ReportPath());
  EXPECT_EQ(WriteCheck("L", "T"), 0);
  EXPECT_EQ(WriteErrorFlag, 1);
  EXPECT_TRUE(IsDirectory(ReportPath()));
}

}  // namespace
