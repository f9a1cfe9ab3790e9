// The check as a value: findings handed out as they are found, with the
// report's numbering, the editor's line and the fault's bytes; failures
// kept in the object; checks side by side on threads; a check without a
// report touches nothing beside the script.
#include "scenario_check.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "test_util.h"

namespace {

class Collect : public FindingSink {
 public:
  void Found(const Finding& finding) override { findings.push_back(finding); }
  std::vector<Finding> findings;
};

// What a console would show, kept apart: texts and lines.
struct RecordEcho {
  std::vector<std::string> printed;
  std::vector<std::string> lines;
  CheckEcho echo{[](void* self, const char* text) { static_cast<RecordEcho*>(self)->printed.emplace_back(text); },
                 [](void* self, const ScenarioLine& line) {
                   static_cast<RecordEcho*>(self)->lines.emplace_back(line.text);
                 },
                 nullptr, this};
};

std::string Describe(const std::vector<Finding>& findings) {
  std::string out;
  for (const Finding& f : findings) {
    out += std::string(FaultOf(f.fault).code) + " report " + std::to_string(f.report_line) + " line " +
           std::to_string(f.line) + " piece " + std::to_string(f.piece) + " bytes " +
           std::to_string(f.begin) + "-" + std::to_string(f.end) + " blanks " +
           std::to_string(f.blank_first) + "-" + std::to_string(f.blank_last) + "\n";
  }
  return out;
}

std::vector<Finding> FindingsOf(const std::string& script, std::size_t chunk = 7) {
  Collect sink;
  ScenarioCheck check(nullptr, &sink);
  FakeSource fake{script, chunk, false, 0};
  EXPECT_EQ(check.Run("s.txt", CheckReport::kNone, ReadFake, &fake), 1);
  EXPECT_EQ(check.Failure(), CheckFailure::kNone);
  return sink.findings;
}

constexpr FaultKind kComment = FaultKind::kCommentFullWidth;
constexpr FaultKind kBlank = FaultKind::kBlankBeforeCommand;
constexpr FaultKind kFullCommand = FaultKind::kCommandFullWidth;
constexpr FaultKind kIndent = FaultKind::kCommandNotAtStart;

struct FindingCase {
  const char* name;
  std::string script;  // Shift-JIS bytes
  std::vector<Finding> want;
};

const std::string kPiece(kLineMax, 'x');  // one whole piece of a long line

const FindingCase kFindingCases[] = {
    {"marks_and_spaces",
     Sjis("／c\n  #a\n＃b\n"),
     {{kComment, 1, 1, 0, 0, 2, 0, 0}, {kIndent, 2, 2, 0, 0, 2, 0, 0}, {kFullCommand, 3, 3, 0, 0, 2, 0, 0}}},
    {"crlf_and_lf_blank_run_across_comments",
     Sjis("t\r\n\r\n/c\n\n／d\r\n#a\r\n"),
     {{kComment, 5, 5, 0, 0, 2, 0, 0}, {kBlank, 6, 6, 0, 0, 2, 2, 4}}},
    // A line of 1022 bytes and its line feed: the line feed is a blank
    // piece on the same editor line.
    {"line_feed_alone_in_the_second_piece",
     kPiece + "\n#a\n",
     {{kBlank, 3, 2, 0, 0, 2, 1, 1}}},
    {"mark_at_the_start_of_a_later_piece",
     "a\n" + kPiece + kPiece + Sjis("＃y\n\n#b\n"),
     {{kFullCommand, 4, 2, 2, 0, 2, 0, 0}, {kBlank, 6, 4, 0, 0, 2, 3, 3}}},
    // Two long lines apart: the second's pieces count from its own start.
    {"long_lines_apart",
     kPiece + kPiece + kPiece + "\na\n" + kPiece + "  #y\n\n#b\n",
     {{kIndent, 7, 3, 1, 0, 2, 0, 0}, {kBlank, 9, 5, 0, 0, 2, 4, 4}}},
    {"spaces_in_pieces",
     std::string(kLineMax + 3, ' ') + "\n  #a\n",
     {{kIndent, 3, 2, 0, 0, 2, 0, 0}}},
    // A lone CR ends no line, for the check nor for an editor count.
    {"lone_cr", Sjis("a\rb\n＃c\r\r\n"), {{kFullCommand, 2, 2, 0, 0, 2, 0, 0}}},
    // After a zero byte the line is empty: a blank line.
    {"zero_byte", std::string("\0 x\n#b\n", 7) + Sjis("＃\0\n"),
     {{kBlank, 2, 2, 0, 0, 2, 1, 1}, {kFullCommand, 3, 3, 0, 0, 2, 0, 0}}},
    {"end_of_text", Sjis("／a\n\x1a／b\n"), {{kComment, 1, 1, 0, 0, 2, 0, 0}}},
    {"command_without_line_feed", Sjis("\n\n#cmd"), {{kBlank, 3, 3, 0, 0, 4, 1, 2}}},
};

void PrintTo(const FindingCase& c, std::ostream* os) { *os << c.name; }

class FindingTest : public testing::TestWithParam<FindingCase> {};

TEST_P(FindingTest, AsValues) {
  const FindingCase& c = GetParam();
  for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1 << 20}}) {
    EXPECT_EQ(Describe(FindingsOf(c.script, chunk)), Describe(c.want)) << "read " << chunk;
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, FindingTest, testing::ValuesIn(kFindingCases),
                         [](const testing::TestParamInfo<FindingCase>& p) { return p.param.name; });

// A script full of every fault, long enough to cross the reader's blocks.
std::string BusyScript(int seed) {
  std::string script;
  for (int i = 0; i < 4000; ++i) {
    switch ((i * 7 + seed) % 9) {
      case 0: script += "\n"; break;
      case 1: script += "#cmd\r\n"; break;
      case 2: script += Sjis("／c\n"); break;
      case 3: script += "  #x\n"; break;
      case 4: script += Sjis("＃y\r\n"); break;
      case 5: script += std::string(kLineMax + i % 5, ' ') + "\n"; break;
      case 6: script += "/c\n"; break;
      default: script += Sjis("「台詞です」\r\n"); break;
    }
  }
  return script;
}

TEST(ScenarioCheckThreads, ChecksAtOnceFindWhatOneAtATimeFinds) {
  constexpr int kChecks = 8;
  TempDir dir;
  std::vector<std::vector<Finding>> alone(kChecks), together(kChecks);
  std::vector<std::string> reports(kChecks);
  auto check_one = [&dir](int i, std::vector<Finding>* found) {
    const std::string path = dir / ("s" + std::to_string(i) + ".txt");
    Collect sink;
    ScenarioCheck check(nullptr, &sink);
    EXPECT_EQ(check.Run(path.c_str(), CheckReport::kWrite), 1);
    *found = sink.findings;
    return ReadBytes(dir / ("s" + std::to_string(i) + "_check.txt"));
  };
  for (int i = 0; i < kChecks; ++i) WriteBytes(dir / ("s" + std::to_string(i) + ".txt"), BusyScript(i));
  for (int i = 0; i < kChecks; ++i) reports[i] = check_one(i, &alone[i]);
  std::vector<std::thread> threads;
  std::vector<std::string> reports_together(kChecks);
  for (int i = 0; i < kChecks; ++i) {
    threads.emplace_back([&, i] { reports_together[i] = check_one(i, &together[i]); });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kChecks; ++i) {
    EXPECT_FALSE(alone[i].empty());
    EXPECT_EQ(Describe(together[i]), Describe(alone[i])) << i;
    EXPECT_EQ(reports_together[i], reports[i]) << i;
  }
}

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ScenarioCheckReport, WithoutOneNothingBesideTheScriptIsTouched) {
  TempDir dir;
  WriteBytes(dir / "s.txt", Sjis("\n#a\n"));
  WriteBytes(dir / "s_check.txt", "an old report\r\n");
  const std::vector<std::string> before = Listing(dir.path());
  Collect sink;
  ScenarioCheck check(nullptr, &sink);
  EXPECT_EQ(check.Run((dir / "s.txt").c_str(), CheckReport::kNone), 1);
  EXPECT_EQ(sink.findings.size(), 1u);
  EXPECT_EQ(check.ErrorFlag, 1);
  EXPECT_FALSE(check.EntriesLost());
  EXPECT_EQ(Listing(dir.path()), before);
  EXPECT_EQ(ReadBytes(dir / "s_check.txt"), "an old report\r\n");
  // The same object then writes the report as scencheck does.
  EXPECT_EQ(check.Run((dir / "s.txt").c_str(), CheckReport::kWrite), 1);
  EXPECT_NE(ReadBytes(dir / "s_check.txt"), "an old report\r\n");
}

struct FailureCase {
  const char* name;
  const char* script;  // nullptr: no such file
  bool fail_read;      // the script's source fails after its bytes
  std::size_t path_padding;  // bytes added to the script's name
  CheckReport report;
  CheckFailure failure;
  bool entries_lost;
  std::size_t findings;  // the lines read before a failure are checked
  std::vector<std::string> printed;  // after the path, if the path is shown
};

const FailureCase kFailureCases[] = {
    {"cannot_open", nullptr, false, 0, CheckReport::kNone, CheckFailure::kCannotOpen, false, 0,
     {"ERROR:fopen()", "ERROR:ReadSce()"}},
    // Without a report the start and verdict entries are not lost either.
    {"cannot_open_with_report", nullptr, false, 0, CheckReport::kWrite, CheckFailure::kCannotOpen,
     false, 0, {"ERROR:fopen()", "ERROR:ReadSce()"}},
    {"read_error", "\x81\x5e" "a\n", true, 0, CheckReport::kNone, CheckFailure::kReadError, false, 1,
     {"ERROR:fgets()", "ERROR:ReadSce()"}},
    {"report_path_too_long", "#a\n", false, 300, CheckReport::kWrite, CheckFailure::kPathTooLong,
     false, 0, {}},
    {"entries_lost", "\x81\x5e" "a\n", false, 0, CheckReport::kWrite, CheckFailure::kNone, true, 1,
     {"ERROR:WriteCheck()"}},
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, IsAValueAndAConsoleText) {
  const FailureCase& c = GetParam();
  TempDir dir;
  const std::string path = dir / ("s" + std::string(c.path_padding, 'n') + ".txt");
  if (c.entries_lost) MakeDirectory(dir / "s_check.txt");  // no report can be made
  RecordEcho echo;
  Collect sink;
  ScenarioCheck check(&echo.echo, &sink);
  FakeSource fake{c.script != nullptr ? c.script : "", 3, c.fail_read, 0};
  const bool from_source = c.script != nullptr && c.path_padding == 0;
  EXPECT_EQ(check.Run(path.c_str(), c.report, from_source ? ReadFake : nullptr, &fake), 0);
  EXPECT_EQ(check.Failure(), c.failure);
  EXPECT_EQ(check.EntriesLost(), c.entries_lost);
  // The folder at the report's path is why its entries were lost.
  EXPECT_EQ(check.ReportError(), c.entries_lost ? kRefusedNotRegular : 0);
  std::vector<std::string> want;
  if (c.failure == CheckFailure::kPathTooLong) {
    want.emplace_back("ERROR:CheckFilePath");
  } else {
    want.push_back(path);
  }
  want.insert(want.end(), c.printed.begin(), c.printed.end());
  EXPECT_EQ(echo.printed, want);
  EXPECT_EQ(sink.findings.size(), c.findings);
}

INSTANTIATE_TEST_SUITE_P(Runs, FailureTest, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<FailureCase>& p) { return p.param.name; });

TEST(ScenarioCheckEcho, AnyEchoSeesEveryLineAsRead) {
  RecordEcho echo;
  ScenarioCheck check(&echo.echo);
  FakeSource fake{"a\r\nb\n" + kPiece + "c", 5, false, 0};
  EXPECT_EQ(check.Run("s.txt", CheckReport::kNone, ReadFake, &fake), 1);
  EXPECT_EQ(echo.lines, (std::vector<std::string>{"a\n", "b\n", kPiece, "c"}));
  EXPECT_EQ(check.LineCount, 4u);
}

}  // namespace
