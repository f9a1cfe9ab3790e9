// The line rules, each in a table of its own: what the rules make of one
// line, what the check then writes and leaves of the blank-line state, how
// lines in a row play together, and that the fast path agrees with them.
#include <gtest/gtest.h>

#include <string>

#include "expected_texts.h"
#include "line_rules.h"
#include "run_state.h"
#include "test_util.h"

namespace {


struct LineCase {
  const char* line;    // UTF-8; the rules see it in CP932
  LineKind kind;       // what the rules make of it on their own
  int blank_before;
  int result;          // of the stage that decides the line
  std::string entry;   // the rule's entry, or "" for none
  int blank_after;
};

// Each rule's table holds the lines it claims and, beside them, the lines
// just outside it that it must leave to the rules after it.
const LineCase kCommentRule[] = {
    // Comments leave the blank-line state alone.
    {"/ comment\n", LineKind::kComment, 1, kRuleClaimed, "", 1},
    {"//\n", LineKind::kComment, 0, kRuleClaimed, "", 0},
    {"/", LineKind::kComment, 1, kRuleClaimed, "", 1},
    {"/#cmd\n", LineKind::kComment, 1, kRuleClaimed, "", 1},
    {"a/", LineKind::kOther, 1, kRuleNone, "", 0},
    {"  /indented comment\n", LineKind::kOther, 1, kRuleNone, "", 0},
};

const LineCase kFullWidthCommentRule[] = {
    {"／コメント\n", LineKind::kCommentFullWidth, 1, kRuleFault, kFullWidthComment, 1},
    {"／コメント\n", LineKind::kCommentFullWidth, 0, kRuleFault, kFullWidthComment, 0},
    {"／", LineKind::kCommentFullWidth, 0, kRuleFault, kFullWidthComment, 0},
    {"  ／\n", LineKind::kOther, 1, kRuleNone, "", 0},
    {"x／\n", LineKind::kOther, 1, kRuleNone, "", 0},
};

const LineCase kBlankRule[] = {
    {"\n", LineKind::kBlank, 0, kRuleClaimed, "", 1},
    {"", LineKind::kBlank, 0, kRuleClaimed, "", 1},
    {"   \n", LineKind::kBlank, 0, kRuleClaimed, "", 1},
    {" \n \n", LineKind::kBlank, 0, kRuleClaimed, "", 1},
    {"\t\n", LineKind::kOther, 1, kRuleNone, "", 0},
    {"　\n", LineKind::kOther, 1, kRuleNone, "", 0},
    {"\r", LineKind::kOther, 1, kRuleNone, "", 0},
};

const LineCase kCommandRule[] = {
    {"#cmd arg\n", LineKind::kCommand, 0, kRuleClaimed, "", 0},
    {"#＃ text after the mark is not examined\n", LineKind::kCommand, 0, kRuleClaimed, "", 0},
    {"x #y\n", LineKind::kOther, 1, kRuleNone, "", 0},
    {"「台詞です」\n", LineKind::kOther, 1, kRuleNone, "", 0},
};

const LineCase kBlankBeforeCommandRule[] = {
    {"#cmd arg\n", LineKind::kCommand, 1, kRuleFault, kBlankError, 0},
    {"#\n", LineKind::kCommand, 1, kRuleFault, kBlankError, 0},
    {"#", LineKind::kCommand, 1, kRuleFault, kBlankError, 0},
};

const LineCase kFullWidthCommandRule[] = {
    {"＃cmd\n", LineKind::kCommandFullWidth, 1, kRuleFault, kFullWidthCommand, 1},
    {"＃cmd\n", LineKind::kCommandFullWidth, 0, kRuleFault, kFullWidthCommand, 0},
    {"  ＃cmd\n", LineKind::kOther, 1, kRuleNone, "", 0},
};

const LineCase kCommandNotAtStartRule[] = {
    {"  #cmd\n", LineKind::kCommandNotAtStart, 1, kRuleFault, kNotAtStart, 1},
    {" #\n", LineKind::kCommandNotAtStart, 0, kRuleFault, kNotAtStart, 0},
    // Only spaces count as indentation.
    {"\t#cmd\n", LineKind::kOther, 1, kRuleNone, "", 0},
    {" \t#cmd\n", LineKind::kOther, 1, kRuleNone, "", 0},
    {"　#cmd\n", LineKind::kOther, 1, kRuleNone, "", 0},
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << testing::PrintToString(std::string(c.line)) << " after BlankFlag " << c.blank_before;
}

class LineRuleTest : public ReportTest, public testing::WithParamInterface<LineCase> {};

// The whole check of the line, its fast path first, as the scan runs it.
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

// The rules alone, which the mend and the editor ask: no fast path stands
// before them here.
TEST_P(LineRuleTest, KindAsTheMendSeesIt) {
  const LineCase& c = GetParam();
  const LineClass place = ClassifyLine(Sjis(c.line));
  EXPECT_EQ(place.kind, c.kind);
  EXPECT_EQ(BlankAfter(place.kind, c.blank_before != 0), c.blank_after != 0);
  FaultKind fault;
  EXPECT_EQ(LineFault(place.kind, c.blank_before != 0, &fault), !c.entry.empty());
}

INSTANTIATE_TEST_SUITE_P(CommentRule, LineRuleTest, testing::ValuesIn(kCommentRule));
INSTANTIATE_TEST_SUITE_P(FullWidthCommentRule, LineRuleTest, testing::ValuesIn(kFullWidthCommentRule));
INSTANTIATE_TEST_SUITE_P(BlankRule, LineRuleTest, testing::ValuesIn(kBlankRule));
INSTANTIATE_TEST_SUITE_P(CommandRule, LineRuleTest, testing::ValuesIn(kCommandRule));
INSTANTIATE_TEST_SUITE_P(BlankBeforeCommandRule, LineRuleTest, testing::ValuesIn(kBlankBeforeCommandRule));
INSTANTIATE_TEST_SUITE_P(FullWidthCommandRule, LineRuleTest, testing::ValuesIn(kFullWidthCommandRule));
INSTANTIATE_TEST_SUITE_P(CommandNotAtStartRule, LineRuleTest, testing::ValuesIn(kCommandNotAtStartRule));

// The fast path may call a line plain only where the rules claim nothing:
// every first byte, and every second byte after the marks' lead byte, with
// tails that would make a rule's line of it.
TEST(FastPath, CallsPlainOnlyWhatNoRuleClaims) {
  const char* const tails[] = {"", "\n", "x\n", " ", "#", " #cmd\n", "/", "\x81\x94"};
  for (int first = 0; first < 256; ++first) {
    for (int second = -1; second < 256; ++second) {
      if (second >= 0 && first != 0x81) break;
      std::string start(1, static_cast<char>(first));
      if (second >= 0) start += static_cast<char>(second);
      for (const char* tail : tails) {
        const std::string line = start + tail;
        if (!IsPlainLine(line)) continue;
        ASSERT_EQ(ClassifyLine(line).kind, LineKind::kOther) << testing::PrintToString(line);
      }
    }
  }
}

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

INSTANTIATE_TEST_SUITE_P(BlankLineState, SequenceTest, testing::ValuesIn(kSequences));

TEST_F(ReportTest, LineNumbersAre64Bit) {
  check_.CheckLine("\x81\x5e", 5000000000ULL);
  EXPECT_EQ(Report(), ReportBytes("WORNING：'／' コメントが全角になっています\n5000000000行目：／\n"));
}

}  // namespace
