// The line rules as the scan applies them: what one line writes and what it
// leaves of the blank-line state, and how lines in a row play together.
#include <gtest/gtest.h>

#include <string>

#include "expected_texts.h"
#include "line_rules.h"
#include "run_state.h"
#include "test_util.h"

namespace {


struct LineCase {
  const char* line;    // UTF-8; the scan sees it in CP932
  int blank_before;
  int result;          // of the stage that decides the line
  std::string entry;   // the rule's entry, or "" for none
  int blank_after;
};

const LineCase kLineCases[] = {
    // Comments leave the blank-line state alone.
    {"/ comment\n", 1, kRuleClaimed, "", 1},
    {"//\n", 0, kRuleClaimed, "", 0},
    {"/", 1, kRuleClaimed, "", 1},
    {"a/", 1, kRuleNone, "", 0},
    {"／コメント\n", 1, kRuleFault, kFullWidthComment, 1},
    {"／コメント\n", 0, kRuleFault, kFullWidthComment, 0},
    // Blank lines.
    {"\n", 0, kRuleClaimed, "", 1},
    {"", 0, kRuleClaimed, "", 1},
    {"   \n", 0, kRuleClaimed, "", 1},
    {" \n \n", 0, kRuleClaimed, "", 1},
    {"\t\n", 1, kRuleNone, "", 0},
    {"　\n", 1, kRuleNone, "", 0},
    {"\r", 1, kRuleNone, "", 0},
    // Command lines.
    {"#cmd arg\n", 0, kRuleClaimed, "", 0},
    {"#cmd arg\n", 1, kRuleFault, kBlankError, 0},
    {"#\n", 1, kRuleFault, kBlankError, 0},
    {"#", 1, kRuleFault, kBlankError, 0},
    {"#＃ text after the mark is not examined\n", 0, kRuleClaimed, "", 0},
    {"＃cmd\n", 1, kRuleFault, kFullWidthCommand, 1},
    {"＃cmd\n", 0, kRuleFault, kFullWidthCommand, 0},
    {"  #cmd\n", 1, kRuleFault, kNotAtStart, 1},
    {" #\n", 0, kRuleFault, kNotAtStart, 0},
    // Other lines clear the blank-line state.
    {"\t#cmd\n", 1, kRuleNone, "", 0},
    {"　#cmd\n", 1, kRuleNone, "", 0},
    {"  ＃cmd\n", 1, kRuleNone, "", 0},
    {"x #y\n", 1, kRuleNone, "", 0},
    {"  /indented comment\n", 1, kRuleNone, "", 0},
    {"  ／\n", 1, kRuleNone, "", 0},
    {"「台詞です」\n", 1, kRuleNone, "", 0},
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << testing::PrintToString(std::string(c.line)) << " after BlankFlag " << c.blank_before;
}

class LineRuleTest : public ReportTest, public testing::WithParamInterface<LineCase> {};

TEST_P(LineRuleTest, EntryAndBlankState) {
  const LineCase& c = GetParam();
  std::string line = Sjis(c.line);
  check_.BlankFlag = c.blank_before;
  EXPECT_EQ(check_.CheckLine(line, 7), c.result);
  std::string expected;
  if (!c.entry.empty()) expected = ReportBytes(c.entry + "7行目：" + c.line + "\n");
  EXPECT_EQ(Report(), expected);
  EXPECT_EQ(check_.BlankFlag, c.blank_after);
  EXPECT_EQ(check_.ErrorFlag, c.entry.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineRuleTest, testing::ValuesIn(kLineCases));

struct SequenceCase {
  const char* script;  // UTF-8 lines
  const char* report;  // the entries, UTF-8
};

const SequenceCase kSequences[] = {
    {"#a\n", ""},
    {"\n#a\n#b\n", "ERROR：コマンドの前の行に空白行が存在しています\n2行目：#a\n\n"},
    {"\n＃a\n#b\n",
     "ERROR：'＃' コマンド命令が全角になっています\n2行目：＃a\n\n"
     "ERROR：コマンドの前の行に空白行が存在しています\n3行目：#b\n\n"},
    {"\n  #a\n#b\n",
     "ERROR：コマンド命令が行の先頭になっていません\n2行目：  #a\n\n"
     "ERROR：コマンドの前の行に空白行が存在しています\n3行目：#b\n\n"},
    {"\n/c\n//d\n#a\n", "ERROR：コマンドの前の行に空白行が存在しています\n4行目：#a\n\n"},
    {"\n／c\n#a\n",
     "WORNING：'／' コメントが全角になっています\n2行目：／c\n\n"
     "ERROR：コマンドの前の行に空白行が存在しています\n3行目：#a\n\n"},
    {"\n\t#a\n#b\n", ""},
    {"\n  /c\n#a\n", ""},
    {"text\n\n\n#a\n", "ERROR：コマンドの前の行に空白行が存在しています\n4行目：#a\n\n"},
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
  *os << testing::PrintToString(std::string(c.script));
}

class SequenceTest : public ReportTest, public testing::WithParamInterface<SequenceCase> {};

TEST_P(SequenceTest, LinesInARow) {
  std::string script = Sjis(GetParam().script);
  unsigned long long number = 0;
  for (std::size_t start = 0; start < script.size();) {
    std::size_t end = script.find('\n', start);
    std::string line = script.substr(start, end - start + 1);
    check_.CheckLine(line.c_str(), ++number);
    start = end + 1;
  }
  EXPECT_EQ(Report(), ReportBytes(GetParam().report)) << GetParam().script;
}

INSTANTIATE_TEST_SUITE_P(Scripts, SequenceTest, testing::ValuesIn(kSequences));

TEST_F(ReportTest, LineNumbersAre64Bit) {
  check_.CheckLine("\x81\x5e", 5000000000ULL);
  EXPECT_EQ(Report(), ReportBytes("WORNING：'／' コメントが全角になっています\n5000000000行目：／\n"));
}

}  // namespace
