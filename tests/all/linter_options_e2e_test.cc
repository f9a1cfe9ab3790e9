// The options linter users reach for, run on the built scencheck-all on
// both legs: --output-file, --exit-zero, --max-warnings, --statistics, a
// script on standard input, --format jsonl. The records are asked for as
// JSON Lines where the form of a line is not what a case is about.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "faults.h"
#include "run_tool.h"
#include "test_util.h"

namespace {

using Json = nlohmann::json;

const std::string kWarnings = "／ a\r\n／ b\r\n";  // two warnings (SC1)
const std::string kError = "＃bg 01\r\n";          // one error (SC3)

std::string WithoutCr(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// Each JSON line's path and code, the summary's counts last.
std::vector<std::string> PathsAndCodes(const std::string& lines) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find('\n', start);
    Json line = Json::parse(lines.substr(start, end - start));
    if (line["kind"] == "summary") {
      out.push_back("checked " + line["checked"].dump() + ", findings " + line["findings"].dump());
    } else {
      out.push_back(line["path"].get<std::string>() + " " + line["code"].get<std::string>());
    }
    start = end + 1;
  }
  return out;
}

TEST(AllLinterOptions, StatusOfFindingsWithExitZeroAndMaxWarnings) {
  TempDir dir;
  MakeFiles(dir, {{"w.txt", Sjis(kWarnings)}, {"e.txt", Sjis(kError)}, {"c.txt", "#bg\r\n"}});
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"w.txt"}, 1},
      {{"w.txt", "--exit-zero"}, 0},
      {{"e.txt", "--exit-zero"}, 0},
      {{"missing.txt", "--exit-zero"}, 2},  // trouble is no finding
      {{"w.txt", "--max-warnings", "2"}, 0},
      {{"w.txt", "--max-warnings=1"}, 1},
      {{"e.txt", "--max-warnings", "100"}, 1},  // an error always fails
      {{"w.txt", "e.txt", "--max-warnings", "100"}, 1},
      {{"c.txt", "--max-warnings", "0"}, 0},
      {{"w.txt", "--max-warnings", "0"}, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--no-reports", "--format", "jsonl"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult result = RunScencheckAll(dir.path(), args);
    std::string joined;
    for (const std::string& arg : c.args) joined += arg + " ";
    EXPECT_EQ(result.status, c.status) << joined;
    EXPECT_EQ(result.errors, "") << joined;
  }
}

TEST(AllLinterOptions, StatisticsAfterTheFindings) {
  TempDir dir;
  MakeFiles(dir, {{"a.txt", Sjis(kError)}, {"b.txt", Sjis(kError)}, {"c.txt", "#bg\r\n"}});
  RunResult result = RunScencheckAll(dir.path(), {"--statistics", "--no-reports", "a.txt", "b.txt", "c.txt", "x"});
  const std::string sc3 = FaultOf(FaultKind::kCommandFullWidth).utf8;
  const std::string not_checked = OnWindowsLeg() ? "x: error: not checked: " : "x: error: not checked: no such";
  std::string console = WithoutCr(result.console);
  std::string counts = "2  SC3             " + sc3 + "\n1  SC-NOT-CHECKED  not checked\n";
  EXPECT_EQ(console.rfind(FullWidthLine("a.txt") + FullWidthLine("b.txt") + not_checked, 0), 0u) << console;
  std::size_t at = console.find(counts);
  ASSERT_NE(at, std::string::npos) << console;
  EXPECT_EQ(console.substr(at + counts.size()), SummaryLine(3, 2, 2, 1));
  EXPECT_EQ(result.status, 2);
  RunResult json = RunScencheckAll(dir.path(), {"--statistics", "--format=jsonl", "a.txt"});
  EXPECT_EQ(json.status, 2);
  EXPECT_EQ(WithoutCr(json.errors),
            "scencheck-all: --statistics cannot be given with --format jsonl or sarif (see --help)\n");
}

TEST(AllLinterOptions, JsonlIsJson) {
  TempDir dir;
  MakeFiles(dir, {{"a.txt", Sjis(kError + "  #x\r\n")}, {"b.txt", "\xef\xbb\xbf#a\r\n"}});
  RunResult jsonl = RunScencheckAll(dir.path(), {"--format", "jsonl", "--no-reports", "a.txt", "b.txt"});
  RunResult json = RunScencheckAll(dir.path(), {"--format", "json", "--no-reports", "a.txt", "b.txt"});
  EXPECT_EQ(jsonl.console, json.console);
  EXPECT_EQ(jsonl.status, 1);
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(PathsAndCodes(WithoutCr(jsonl.console)).size(), 4u);
}

TEST(AllLinterOptions, OutputFileTakesTheRecords) {
  TempDir dir;
  MakeFiles(dir, {{"a.txt", Sjis(kError)}, {"log.jsonl", std::string(100000, 'x')}});
  RunResult to_stdout = RunScencheckAll(dir.path(), {"--format", "jsonl", "--no-reports", "a.txt"});
  for (const char* option : {"-o", "--output-file"}) {
    RunResult result = RunScencheckAll(dir.path(), {option, "log.jsonl", "--format", "jsonl", "--no-reports", "a.txt"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.console, "");
    EXPECT_EQ(result.errors, "");
    // Emptied first: the old bytes are gone.
    EXPECT_EQ(ReadBytes(dir / "log.jsonl"), WithoutCr(to_stdout.console)) << option;
  }
  // A file made anew, with the statistics and the summary in it.
  RunResult made = RunScencheckAll(dir.path(), {"--output-file=new.log", "--statistics", "--no-reports", "a.txt"});
  EXPECT_EQ(made.status, 1);
  EXPECT_EQ(made.console, "");
  std::string log = ReadBytes(dir / "new.log");
  EXPECT_EQ(log.rfind(FullWidthLine("a.txt"), 0), 0u) << log;
  EXPECT_NE(log.find("\n1  SC3  "), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - SummaryLine(1, 1, 1, 0).size()), SummaryLine(1, 1, 1, 0));
}

// With --diff standard output stays the diff; the records go to the file
// instead of standard error, and a SARIF log may then be asked for.
TEST(AllLinterOptions, OutputFileBesideADiff) {
  TempDir dir;
  MakeFiles(dir, {{"a.txt", Sjis(kError)}});
  RunResult plain = RunScencheckAll(dir.path(), {"--diff", "--no-reports", "--format", "jsonl", "a.txt"});
  RunResult filed = RunScencheckAll(dir.path(), {"--diff", "--no-reports", "--format", "jsonl", "-o", "log", "a.txt"});
  EXPECT_EQ(filed.status, plain.status);
  EXPECT_EQ(filed.console, plain.console);
  EXPECT_NE(filed.console.find("+#bg 01"), std::string::npos) << filed.console;
  EXPECT_EQ(filed.errors, "");
  EXPECT_EQ(ReadBytes(dir / "log"), WithoutCr(plain.errors));
  RunResult sarif = RunScencheckAll(dir.path(), {"--diff", "--no-reports", "--format", "sarif", "-o", "log.sarif", "a.txt"});
  EXPECT_EQ(sarif.console, plain.console);
  EXPECT_EQ(Json::parse(ReadBytes(dir / "log.sarif"))["runs"][0]["results"].size(), 1u);
  EXPECT_EQ(ReadBytes(dir / "a.txt"), Sjis(kError));
}

TEST(AllLinterOptions, OutputFileThatCannotBeWritten) {
  TempDir dir;
  MakeFiles(dir, {{"a.txt", Sjis(kError)}});
  RunResult result = RunScencheckAll(dir.path(), {"-o", "none/log", "a.txt"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.console, "");
  EXPECT_EQ(WithoutCr(result.errors).rfind("scencheck-all: cannot write the output file none/log: ", 0), 0u)
      << result.errors;
  // Nothing is checked: no report is made.
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"a.txt"}));
  if (OnWindowsLeg()) return;
  RunResult full = RunScencheckAll(dir.path(), {"-o", "/dev/full", "--no-reports", "a.txt"});
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.errors, "scencheck-all: cannot write the output\n");
  RunResult null = RunScencheckAll(dir.path(), {"-o", "/dev/null", "--no-reports", "a.txt"});
  EXPECT_EQ(null.status, 1);
  EXPECT_EQ(null.errors, "");
}

// FILE among the scripts: not read, mended or written into, its report not
// made, and no script after it is taken up; the line goes to standard error.
TEST(AllLinterOptions, OutputFileThatIsAScript) {
  TempDir dir;
  MakeFiles(dir, {{"a.txt", Sjis(kError)}, {"b.txt", Sjis(kError)}, {"c.txt", Sjis(kError)}});
  for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--fix"}}) {
    std::vector<std::string> args = {"-o", "b.txt", "--format", "jsonl", "a.txt", "b.txt", "c.txt"};
    args.insert(args.end(), extra.begin(), extra.end());
    RunResult result = RunScencheckAll(dir.path(), args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.console, "");
    EXPECT_EQ(WithoutCr(result.errors), "scencheck-all: b.txt: not checked: it is the run's output file\n");
    EXPECT_EQ(ReadBytes(dir / "b.txt"), Sjis(kError));
    EXPECT_EQ(Entries(dir.path()).count("b_check.txt"), 0u);
    EXPECT_EQ(Entries(dir.path()).count("c_check.txt"), 0u);
  }
}

TEST(AllLinterOptions, ScriptFromStandardInput) {
  TempDir dir;
  MakeFiles(dir, {{"a.txt", Sjis(kError)}});
  // Listed as NAME in its place, checked and counted, with no report.
  RunResult result = RunScencheckAllWithStdin(dir.path(), {"--format", "jsonl", "a.txt", "-", "--stdin-filename", "ev/x.txt"},
                                  Sjis(kWarnings + kError));
  EXPECT_EQ(PathsAndCodes(WithoutCr(result.console)),
            (std::vector<std::string>{"a.txt SC3", "ev/x.txt SC1", "ev/x.txt SC1", "ev/x.txt SC3",
                                      "checked 2, findings 4"}));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"a.txt", "a_check.txt"}));
  // Its encoding is checked on the same read; a clean one passes.
  RunResult utf8 = RunScencheckAllWithStdin(dir.path(), {"--format=jsonl", "--stdin-filename=u.txt", "-"}, "\xef\xbb\xbf#a\r\n");
  EXPECT_EQ(PathsAndCodes(WithoutCr(utf8.console)),
            (std::vector<std::string>{"u.txt SC-ENCODING", "checked 1, findings 1"}));
  RunResult clean = RunScencheckAllWithStdin(dir.path(), {"--stdin-filename", "c.txt", "-"}, "#bg\r\n");
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(WithoutCr(clean.console), SummaryLine(1, 0, 0, 0));
  // Without NAME it is a usage error, and nothing is read.
  RunResult nameless = RunScencheckAllWithStdin(dir.path(), {"-"}, "#bg\r\n");
  EXPECT_EQ(nameless.status, 2);
  EXPECT_EQ(WithoutCr(nameless.errors),
            "scencheck-all: - for standard input needs --stdin-filename NAME (see --help)\n");
}

// The script is read in blocks as it comes: its memory does not grow with
// its length. (Made in a file, a block at a time: a string of it in this
// process would count in the child's peak too, which starts as its copy.)
TEST(AllLinterOptions, ScriptFromStandardInputStreams) {
  TempDir dir;
  const std::string block(1 << 20, '\n');
  const int blocks = 48;
  {
    FILE* file = std::fopen((dir / "big").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < blocks; ++i) ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), file), block.size());
    std::string fault = Sjis(kError);
    ASSERT_EQ(std::fwrite(fault.data(), 1, fault.size(), file), fault.size());
    ASSERT_EQ(std::fclose(file), 0);
  }
  RunOptions options;
  options.program = "scencheck-all";
  options.stdin_file = "big";
  RunResult result = ToolRun(dir.path(), {"--format", "jsonl", "--stdin-filename", "big.txt", "-"}, options).Finish();
  EXPECT_EQ(result.status, 1);
  std::string console = WithoutCr(result.console);
  Json first = Json::parse(console.substr(0, console.find('\n')));
  EXPECT_EQ(first["line"], static_cast<unsigned long long>(blocks) * block.size() + 1);
  if (OnWindowsLeg() || UnderAddressSanitizer() || UnderThreadSanitizer()) return;
  EXPECT_LT(result.peak_rss_kib, 24 * 1024);
}

}  // namespace
