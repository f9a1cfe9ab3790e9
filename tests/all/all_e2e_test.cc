// Runs the built scencheck-all on fixture folders, on the native leg and on
// the Windows leg under Wine, and compares its output, its status and the
// reports it leaves with what single scencheck runs leave.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "expected_texts.h"
#include "faults.h"
#include "run_tool.h"
#include "test_util.h"

#ifndef SCENCHECK_ALL_EXE
#error "SCENCHECK_ALL_EXE names the built scencheck-all"
#endif

namespace {

using namespace std::string_literals;

const std::string kFaults = "／ 全角コメント\r\n＃bg 01\r\n  #bg 02\r\n\r\n#bg 03\r\n";
const std::string kClean = "#bg 01\r\n「はい」\r\n";
const std::string kFaultsOutput =
    "|1:1: warning: '／' コメントが全角になっています [SC1]\n"
    "|2:1: error: '＃' コマンド命令が全角になっています [SC3]\n"
    "|3:1: error: コマンド命令が行の先頭になっていません [SC4]\n"
    "|5:1: error: コマンドの前の行に空白行が存在しています [SC2]\n";
// How a line about a report that cannot be written ends.
const std::string kNoReportsHint = "--no-reports checks without writing reports [SC-NOT-CHECKED]\n";

// Bytes as the output shows them: each byte of no UTF-8 character as \xNN.
// A plain decoder, held against the program's own.
std::string EscapedNonUtf8(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    auto b = static_cast<unsigned char>(bytes[i]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    unsigned long code = n == 1 ? b : n > 1 ? b & (0x7F >> n) : 0;
    bool whole = n != 0 && i + n <= bytes.size();
    for (std::size_t k = 1; whole && k < n; ++k) {
      auto c = static_cast<unsigned char>(bytes[i + k]);
      whole = (c & 0xC0) == 0x80;
      code = code << 6 | (c & 0x3F);
    }
    const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (whole && code >= least[n] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
      out.append(bytes, i, n);
      i += n;
      continue;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", b);
    out += hex;
    ++i;
  }
  return out;
}

// The UTF-8 text of a name as the program shows it on the leg under test:
// natively its CP932 bytes, which are no UTF-8 and so show as \xNN; UTF-8
// under Windows. '|' stands for the separator the walk puts between a
// folder and a name in it.
std::string Shown(const std::string& utf8) {
  std::string text;
  for (char c : utf8) {
    if (c == '|') {
      text += OnWindowsLeg() ? '\\' : '/';
    } else {
      text += c;
    }
  }
  if (OnWindowsLeg()) return text;
  // Only the names are CP932; the texts of the findings are UTF-8.
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t colon = text.find(": ", start);
    std::size_t lf = text.find('\n', start);
    std::size_t name_end = std::min(colon, lf);
    std::size_t digits = text.rfind(':', name_end == std::string::npos ? text.size() : name_end);
    if (digits != std::string::npos && digits >= start && digits < name_end) name_end = digits;
    out += EscapedNonUtf8(Sjis(text.substr(start, name_end - start)));
    std::size_t line_end = lf == std::string::npos ? text.size() : lf + 1;
    out += text.substr(name_end, line_end - name_end);
    start = line_end;
  }
  return out;
}

struct AllCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;  // UTF-8 name, raw bytes
  std::vector<std::string> args;                           // UTF-8
  std::string output;                                      // UTF-8, see Shown
  int status;
  std::string not_on_windows = {};
};

std::string Prefixed(const std::string& path, const std::string& lines) {
  std::string out;
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t lf = lines.find('\n', start);
    out += path + lines.substr(start + 1, lf + 1 - start - 1);
    start = lf + 1;
  }
  return out;
}

std::vector<AllCase> Cases() {
  return {
      {"folder_of_scripts",
       {{"g/faults.txt", Sjis(kFaults)},
        {"g/clean.txt", Sjis(kClean)},
        {"g/sub/EV02.TXT", Sjis("\r\n#a\r\n")},
        {"g/.hidden/x.txt", Sjis(kFaults)},
        {"g/old_check.txt", Sjis(kFaults)},
        {"g/notes.md", Sjis(kFaults)},
        {"g/第1話.txt", Sjis("＃a\r\n")}},
       {"g"},
       Prefixed("g|faults.txt:", kFaultsOutput) +
           "g|sub|EV02.TXT:2:1: error: コマンドの前の行に空白行が存在しています [SC2]\n"
           "g|第1話.txt:1:1: error: '＃' コマンド命令が全角になっています [SC3]\n" +
           SummaryLine(4, 3, 6, 0),
       1},
      {"clean_scripts",
       {{"a.txt", Sjis(kClean)}, {"b/c.txt", Sjis(kClean)}},
       {"a.txt", "b"},
       SummaryLine(2, 0, 0, 0),
       0},
      {"extensions",
       {{"g/a.ks", Sjis("＃a\r\n")}, {"g/b.KS", Sjis(kClean)}, {"g/c.txt", Sjis("＃a\r\n")}},
       {"--ext", "ks", "g", "g/c.txt"},
       "g|a.ks:1:1: error: '＃' コマンド命令が全角になっています [SC3]\n"
       "g/c.txt:1:1: error: '＃' コマンド命令が全角になっています [SC3]\n" +
           SummaryLine(3, 2, 2, 0),
       1},
      {"encodings",
       {{"bom.txt", "\xef\xbb\xbf#a\r\n"},
        {"utf8.txt", "#a\r\n「おはよう」\r\n"},  // UTF-8, as this file is
        {"bad.txt", "#a\r\n#b\r\n\x81\x20\r\n"}},
       {"bom.txt", "utf8.txt", "bad.txt"},
       "bom.txt: warning: starts with a UTF-8 byte-order mark: save it as Shift-JIS (ANSI), "
       "without one; its check cannot be trusted [SC-ENCODING]\n"
       "utf8.txt: warning: looks saved as UTF-8: save it as Shift-JIS (ANSI); its check cannot be "
       "trusted [SC-ENCODING]\n"
       "bad.txt: warning: holds bytes that are not Shift-JIS, first on line 3; its check cannot be "
       "trusted [SC-ENCODING]\n" +
           SummaryLine(3, 3, 3, 0),
       1},
      // The check counts a line of over 1022 bytes as several; an editor
      // shows one.
      {"lines_as_an_editor_shows_them",
       {{"p.txt", std::string(2500, 'x') + "\r\n" + std::string(1022, 'y') + "\r\n\r\n#b\r\n" +
                      Sjis("＃c\r\n")}},
       {"p.txt"},
       "p.txt:4:1: error: コマンドの前の行に空白行が存在しています [SC2]\n"
       "p.txt:5:1: error: '＃' コマンド命令が全角になっています [SC3]\n" +
           SummaryLine(1, 1, 2, 0),
       1},
      {"paths_not_checked",
       {{"a.txt", Sjis(kClean)}, {"a_check.txt", ""}, {"empty/x.md", ""}},
       {"none.txt", "", "a.txt", "A_CHECK.TXT", "empty"},
       "none.txt: error: not checked: no such file or folder [SC-NOT-CHECKED]\n"
       ": error: not checked: no such file or folder [SC-NOT-CHECKED]\n"
       "A_CHECK.TXT: warning: skipped: a check report, not a script [SC-SKIPPED]\n"
       "empty: error: not checked: no script in this folder [SC-NOT-CHECKED]\n" +
           SummaryLine(1, 0, 0, 3),
       2},
      {"device_named_as_script",
       {},
       {"/dev/null"},
       "/dev/null: error: not checked: not a regular file or folder [SC-NOT-CHECKED]\n" + SummaryLine(0, 0, 0, 1),
       2,
       "no /dev/null under Windows"},
      // a.txt and a.ks write one report; a script named twice is checked once.
      {"shared_report",
       {{"a.txt", Sjis("＃a\r\n")}, {"a.ks", Sjis(kClean)}},
       {"--ext", ".txt,.ks", "a.txt", ".", "./a.txt"},
       "a.txt:1:1: error: '＃' コマンド命令が全角になっています [SC3]\n"
       ".|a.ks: warning: shares one report, .|a_check.txt, with a.txt; only this check's report "
       "remains [SC-SHARES-REPORT]\n" +
           SummaryLine(2, 2, 2, 0),
       1},
      // One of the two reports is lost: the line alone is a finding.
      {"shared_report_of_clean_scripts",
       {{"a.txt", Sjis(kClean)}, {"a.ks", Sjis(kClean)}},
       {"--ext", ".txt,.ks", "."},
       ".|a.txt: warning: shares one report, .|a_check.txt, with .|a.ks; only this check's report "
       "remains [SC-SHARES-REPORT]\n" +
           SummaryLine(2, 1, 1, 0),
       1},
      {"names_with_spaces_and_marks",
       {{"g/a b %c,d.txt", Sjis("＃a\r\n")}, {"g/x' y.txt", Sjis("＃a\r\n")}},
       {"g"},
       "g|a b %c,d.txt:1:1: error: '＃' コマンド命令が全角になっています [SC3]\n"
       "g|x' y.txt:1:1: error: '＃' コマンド命令が全角になっています [SC3]\n" +
           SummaryLine(2, 2, 2, 0),
       1},
      {"names_windows_forbids",
       {{"g/q\"x:y.txt", Sjis("＃a\r\n")}, {"g/new\nline.txt", Sjis("＃a\r\n")}},
       {"g"},
       "g|new\\nline.txt:1:1: error: '＃' コマンド命令が全角になっています [SC3]\n"
       "g|q\"x:y.txt:1:1: error: '＃' コマンド命令が全角になっています [SC3]\n" +
           SummaryLine(2, 2, 2, 0),
       1,
       "Windows names hold no quote, colon or line feed"},
      // GitHub's paths have '/' between their steps on every system, as SARIF's.
      {"github_format",
       {{"g/a%b,c.txt", Sjis("＃a\r\n")}, {"g/ok.txt", "\xef\xbb\xbf"}},
       {"--format", "github", "g", "none"},
       "::error file=g/a%25b%2Cc.txt,line=1,col=1,endColumn=2,title=SC3 FullWidthCommandMark::'＃' コマンド命令が全角になっています\n"
       "::warning file=g/ok.txt,title=SC-ENCODING NotShiftJis::starts with a UTF-8 byte-order mark: save it as Shift-JIS (ANSI), "
       "without one; its check cannot be trusted\n"
       "::error file=none,title=SC-NOT-CHECKED NotChecked::not checked: no such file or folder\n" +
           SummaryLine(2, 2, 2, 1),
       2},
      {"path_list",
       {{"list.txt", "a.txt\r\n\r\nb.txt\r\n"}, {"a.txt", Sjis("＃a\r\n")}, {"b.txt", Sjis(kClean)}},
       {"@list.txt"},
       "a.txt:1:1: error: '＃' コマンド命令が全角になっています [SC3]\n" + SummaryLine(2, 1, 1, 0),
       1},
  };
}

void PrintTo(const AllCase& c, std::ostream* os) { *os << c.name; }

class AllEndToEndTest : public testing::TestWithParam<AllCase> {};

TEST_P(AllEndToEndTest, OutputStatusAndReports) {
  const AllCase& c = GetParam();
  if (OnWindowsLeg() && !c.not_on_windows.empty()) GTEST_SKIP() << c.not_on_windows;
  TempDir dir;
  MakeFiles(dir, c.files);
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(ToolArgument(a));
  RunResult result = RunScencheckAll(dir.path(), args);
  EXPECT_EQ(result.console, Shown(c.output));
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, AllEndToEndTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<AllCase>& p) { return p.param.name; });

// A folder of many scripts with faults here and there.
void MakeGame(const TempDir& dir, int scripts) {
  for (int i = 0; i < scripts; ++i) {
    std::string text;
    for (int line = 0; line < 40 + i % 17; ++line) {
      int kind = (i * 31 + line * 7) % 53;
      text += kind == 0 ? "＃bg\r\n" : kind == 1 ? "\r\n#bg\r\n" : kind == 2 ? "／ x\r\n" : "「台詞」\r\n";
    }
    std::string name = "game/" + std::string(i % 3 == 0 ? "a/" : "b/") + "ev" + std::to_string(i) + ".txt";
    MakeFiles(dir, {{name, Sjis(text)}});
  }
}

TEST(AllEndToEnd, ReportsAreThoseOfSingleRunsAndOutputIsTheSameForEveryJobCount) {
  TempDir dir;
  MakeGame(dir, 48);
  RunResult one = RunScencheckAll(dir.path(), {"-j", "1", "game"});
  RunResult eight = RunScencheckAll(dir.path(), {"-j8", "game"});
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(eight.status, 1);
  EXPECT_EQ(one.console, eight.console);
  EXPECT_NE(one.console.find(SummaryLine(48, 48, 0, 0).substr(0, 30)), std::string::npos) << one.console;
  // Each report byte for byte as a single run on the same path leaves it.
  TempDir single;
  MakeGame(single, 48);
  for (const char* sub : {"a", "b"}) {
    for (const std::string& name : Entries(dir / ("game/" + std::string(sub)))) {
      if (name.find("_check") != std::string::npos) continue;
      std::string stem = name.substr(0, name.size() - 4);
      std::string sep = OnWindowsLeg() ? "\\" : "/";
      RunScencheck(single.path(), {"game" + sep + sub + sep + name});
      std::string report = "game/" + std::string(sub) + "/" + stem + "_check.txt";
      EXPECT_EQ(ReadBytes(dir / report), ReadBytes(single / report)) << report;
    }
  }
}

// Far more jobs than cores: the run caps them, so it costs what a few
// cost. Unbounded, 9999 jobs took 116 MB here (and minutes before each
// change stopped waking every thread).
TEST(AllEndToEnd, JobsFarAboveTheCores) {
  if (OnWindowsLeg()) GTEST_SKIP() << "peak memory is measured on the native leg";
  TempDir dir;
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < 600; ++i) files.emplace_back("g/s" + std::to_string(i) + ".txt", "#bg " + std::to_string(i) + "\r\n");
  files.emplace_back("g/fault.txt", Sjis("＃a\r\n"));
  MakeFiles(dir, files);
  RunResult by_default = RunScencheckAll(dir.path(), {"g"});
  RunResult many = RunScencheckAll(dir.path(), {"-j", "9999", "g"});
  EXPECT_EQ(many.console, by_default.console);
  EXPECT_EQ(many.console.substr(many.console.find('\n') + 1), SummaryLine(601, 1, 1, 0));
  EXPECT_EQ(many.status, 1);
  EXPECT_EQ(many.errors, "");
  EXPECT_LT(many.peak_rss_kib, 64 * 1024);
}

// Threads and processes of user 65534, counted as the system counts them
// against that user's process limit.
int NobodysTasks() {
  int tasks = 0;
  for (const auto& process : std::filesystem::directory_iterator("/proc")) {
    struct stat st;
    if (stat(process.path().c_str(), &st) != 0 || st.st_uid != 65534) continue;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(process.path() / "task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
      ++tasks;
    }
  }
  return tasks;
}

// Under a process limit threads and checks fail to start. The run never
// aborts: it goes on with fewer threads, a check that cannot start is a
// line of its own, and the summary and status say what was checked.
TEST(AllEndToEnd, ProcessLimit) {
  if (AsNobody().empty()) GTEST_SKIP() << WhyNotAsNobody();
  if (UnderThreadSanitizer()) {
    GTEST_SKIP() << "the sanitizer's runtime adds a thread to every process, beyond the tasks the limit counts";
  }
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < 40; ++i) files.emplace_back("g/s" + std::to_string(100 + i) + ".txt", Sjis("＃a\r\n"));
  MakeFiles(dir, files);
  ASSERT_EQ(chmod((dir / "g").c_str(), 0777), 0);
  // Limit 1: the run itself is all that user may have, and the checks run
  // on its own thread; room for 2, 12 more: a few of the 15 jobs; room for
  // all of them; no limit at all. A check needs no process of its own, so
  // every script is checked whatever the room.
  for (int room : {0, 2, 12, 19, 24, 1000}) {
    RunOptions options;
    options.program = "scencheck-all";
    options.wrapper = AsNobody();
    // The leak check at exit starts a tracer, which the limit refuses.
    if (UnderAddressSanitizer()) {
      options.wrapper.insert(options.wrapper.end(),
                             {"env", "ASAN_OPTIONS=detect_leaks=0:detect_stack_use_after_return=1"});
    }
    options.wrapper.insert(options.wrapper.end(),
                           {"prlimit", "--nproc=" + std::to_string(room == 0 ? 1 : NobodysTasks() + 1 + room)});
    options.tool_dir = NobodysToolDir();
    RunResult result = ToolRun(dir.path(), {"-j", "15", "g"}, options).Finish();
    EXPECT_EQ(result.errors, "") << room;
    int not_checked = 0;
    int findings = 0;
    std::size_t start = 0;
    std::string summary;
    while (start < result.console.size()) {
      std::size_t lf = result.console.find('\n', start);
      std::string line = result.console.substr(start, lf - start);
      start = lf + 1;
      if (start >= result.console.size()) {
        summary = line + "\n";
      } else if (line.find(": error: not checked: ") != std::string::npos) {
        ++not_checked;
      } else {
        EXPECT_NE(line.find(":1: error: '＃' "), std::string::npos) << line;
        ++findings;
      }
    }
    EXPECT_EQ(not_checked + findings, 40) << result.console;
    EXPECT_EQ(summary, SummaryLine(findings, findings, findings, not_checked)) << room;
    EXPECT_EQ(result.status, not_checked > 0 ? 2 : 1) << room;
    EXPECT_EQ(findings, 40) << room;
  }
}

TEST(AllEndToEnd, ChecksThatFail) {
  TempDir dir;
  const std::string long_dir(200, 'd');
  // big.txt's console runs to megabytes before its failure line.
  std::string big;
  for (int i = 0; i < 100000; ++i) big += "#bg 01 " + std::to_string(i) + "\r\n";
  MakeFiles(dir, {{long_dir + "/" + std::string(49, 'e') + ".txt", "#a\r\n"},
                  {"w.txt", "#a\r\n"},
                  {"big.txt", big},
                  {"locked.txt", "#a\r\n"}});
  MakeDirectory(dir / "w_check.txt");
  MakeDirectory(dir / "big_check.txt");
  ASSERT_EQ(chmod((dir / "locked.txt").c_str(), 0), 0);
  RunResult result = RunScencheckAll(dir.path(), {long_dir, "w.txt", "big.txt", "locked.txt"});
  std::string expected =
      long_dir + "|" + std::string(49, 'e') +
      ".txt: error: not checked: the report path would be longer than 259 bytes [SC-NOT-CHECKED]\n"
      "w.txt: error: not checked: the report w_check.txt cannot be written: not a regular file; " +
      kNoReportsHint +
      "big.txt: error: not checked: the report big_check.txt cannot be written: not a regular file; " +
      kNoReportsHint;
  bool root = geteuid() == 0;
  if (!root) expected += "locked.txt: error: not checked: cannot be opened: permission denied [SC-NOT-CHECKED]\n";
  expected += SummaryLine(root ? 1 : 0, 0, 0, root ? 3 : 4);
  if (OnWindowsLeg()) {
    // Under Wine the long path is longer than Windows allows in the first place.
    EXPECT_EQ(result.status, 2);
    return;
  }
  EXPECT_EQ(result.console, Shown(expected));
  EXPECT_EQ(result.status, 2);
}

// Root passes every permission check, so that a test of one runs as
// nobody when the suite is root; false when that cannot be done.
bool AsNobodyWhenRoot(RunOptions* options) {
  if (geteuid() != 0) return true;
  options->wrapper = AsNobody();
  options->tool_dir = NobodysToolDir();
  return !options->wrapper.empty();
}

// A folder the run may read but not write: each script is checked and its
// findings listed all the same, and a line names its report and the
// system's reason, with the way to check without reports; an unreadable
// script says why. With --no-reports nothing is amiss but the unreadable.
TEST(AllEndToEnd, FolderThatTakesNoReport) {
  RunOptions options;
  if (OnWindowsLeg()) GTEST_SKIP() << "permission bits are the native leg's";
  // Root writes into any folder: run as nobody, who may enter this one.
  if (!AsNobodyWhenRoot(&options)) GTEST_SKIP() << WhyNotAsNobody();
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  MakeFiles(dir, {{"g/a.txt", Sjis("＃a\r\n\r\n#b\r\n")}, {"g/b.txt", "#a\r\n"}, {"g/c.txt", "#a\r\n"}});
  ASSERT_EQ(chmod((dir / "g/c.txt").c_str(), 0), 0);
  ASSERT_EQ(chmod((dir / "g").c_str(), 0555), 0);
  RunResult result = RunScencheckAll(dir.path(), {"g"}, options);
  RunResult listed = RunScencheckAll(dir.path(), {"--no-reports", "g"}, options);
  options.messages_locale = "ja_JP.UTF-8";
  RunResult japanese = RunScencheckAll(dir.path(), {"g/b.txt"}, options);
  chmod((dir / "g").c_str(), 0755);
  const std::string findings_of_a =
      "g/a.txt:1:1: error: '＃' コマンド命令が全角になっています [SC3]\n"
      "g/a.txt:3:1: error: コマンドの前の行に空白行が存在しています [SC2]\n";
  EXPECT_EQ(result.console,
            findings_of_a +
                "g/a.txt: error: not checked: the report g/a_check.txt cannot be written: permission denied; " +
                kNoReportsHint +
                "g/b.txt: error: not checked: the report g/b_check.txt cannot be written: permission denied; " +
                kNoReportsHint +
                "g/c.txt: error: not checked: cannot be opened: permission denied; the report g/c_check.txt "
                "cannot be written: permission denied; " +
                kNoReportsHint + SummaryLine(0, 1, 2, 3));
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(listed.console, findings_of_a + "g/c.txt: error: not checked: cannot be opened: permission denied [SC-NOT-CHECKED]\n" +
                                SummaryLine(2, 1, 2, 1));
  EXPECT_EQ(listed.status, 2);
  EXPECT_EQ(japanese.console,
            "g/b.txt: error: チェックしていません: レポート g/b_check.txt を書き込めません: アクセスが拒否されました。"
            "--no-reports を付ければレポートを書かずにチェックします [SC-NOT-CHECKED]\n"
            "チェックしたスクリプト 0 件、指摘のあるスクリプト 0 件、指摘 0 件、チェックできなかったもの 1 件\n");
  EXPECT_EQ(japanese.status, 2);
  EXPECT_EQ(Entries(dir / "g"), (std::set<std::string>{"a.txt", "b.txt", "c.txt"}));
}

// A script that cannot be opened gets the report scencheck writes of it,
// its first entry alone, though the check never opens the path itself.
TEST(AllEndToEnd, ReportOfAScriptThatCannotBeOpened) {
  RunOptions options;
  if (OnWindowsLeg()) GTEST_SKIP() << "permission bits are the native leg's";
  // Root reads any file: run as nobody.
  if (!AsNobodyWhenRoot(&options)) GTEST_SKIP() << WhyNotAsNobody();
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  MakeFiles(dir, {{"c.txt", "#a\r\n"}});
  ASSERT_EQ(chmod((dir / "c.txt").c_str(), 0), 0);
  RunResult all = RunScencheckAll(dir.path(), {"c.txt"}, options);
  const std::string from_all = ReadBytes(dir / "c_check.txt");
  RunResult one = RunScencheck(dir.path(), {"c.txt"}, options);
  EXPECT_EQ(all.console, "c.txt: error: not checked: cannot be opened: permission denied [SC-NOT-CHECKED]\n" + SummaryLine(0, 0, 0, 1));
  EXPECT_EQ(all.status, 2);
  EXPECT_NE(one.status, 0);
  EXPECT_FALSE(from_all.empty());
  EXPECT_EQ(from_all, ReadBytes(dir / "c_check.txt"));
}

// A report that grows past the file-size limit part way: the entries that
// went in stay whole, every finding is listed, and the line says why.
TEST(AllEndToEnd, ReportPastTheFileSizeLimit) {
  if (OnWindowsLeg()) GTEST_SKIP() << "resource limits are the native leg's";
  TempDir dir;
  // Each fault's line goes into the report whole, not onto the console.
  std::string script;
  std::string findings;
  for (int line = 1; line <= 20; ++line) {
    script += Sjis("＃") + std::string(1000, 'x') + "\r\n";
    findings += FullWidthLine("a.txt", line);
  }
  WriteBytes(dir / "a.txt", script);
  RunOptions options;
  options.wrapper = {"prlimit", "--fsize=8000"};
  RunResult result = RunScencheckAll(dir.path(), {"a.txt"}, options);
  EXPECT_EQ(result.console, findings +
                                "a.txt: error: not checked: the report a_check.txt cannot be written: the file "
                                "would grow past the size allowed; " +
                                kNoReportsHint + SummaryLine(0, 1, 20, 1));
  EXPECT_EQ(result.status, 2);
  const std::string report = ReadBytes(dir / "a_check.txt");
  EXPECT_GT(report.size(), 0u);
  EXPECT_LE(report.size(), 8000u);
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n") << "half an entry";
}

// A read-only report is left as it is, as scencheck leaves it, whoever
// the run is, and on Windows one with the read-only attribute: the line
// says so.
TEST(AllEndToEnd, ReadOnlyReport) {
  std::vector<std::vector<std::string>> runners = {{}};
  if (!AsNobody().empty()) runners.push_back(AsNobody());
  for (const std::vector<std::string>& runner : runners) {
    SCOPED_TRACE(runner.empty() ? "as this user" : "as nobody");
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    WriteBytes(dir / "a.txt", Sjis("＃a\r\n"));
    WriteBytes(dir / "a_check.txt", "old\r\n");
    ASSERT_EQ(chmod((dir / "a_check.txt").c_str(), 0444), 0);
    RunOptions options;
    options.wrapper = runner;
    if (!runner.empty()) options.tool_dir = NobodysToolDir();
    RunResult result = RunScencheckAll(dir.path(), {"a.txt"}, options);
    EXPECT_EQ(result.console, "a.txt:1:1: error: '＃' コマンド命令が全角になっています [SC3]\n"
                              "a.txt: error: not checked: the report a_check.txt cannot be written: it is "
                              "read-only; " +
                                  kNoReportsHint + SummaryLine(0, 1, 1, 1));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(ReadBytes(dir / "a_check.txt"), "old\r\n");
  }
}

TEST(AllEndToEnd, UsageErrors) {
  TempDir dir;
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "scencheck-all: no PATH given (see --help)\n"},
      {{"--frob", "a"}, "scencheck-all: unknown option '--frob' (see --help)\n"},
      {{"-j", "0", "a"}, "scencheck-all: -j needs a number from 1 to 9999, not '0' (see --help)\n"},
      {{"a", "-j"}, "scencheck-all: -j needs a number (see --help)\n"},
      {{"@none"}, "scencheck-all: cannot read @none: no such file or folder (see --help)\n"},
  };
  for (const auto& [args, error] : cases) {
    RunResult result = RunScencheckAll(dir.path(), args);
    EXPECT_EQ(result.status, 2);
    std::string errors = result.errors;
    if (OnWindowsLeg()) errors.erase(std::remove(errors.begin(), errors.end(), '\r'), errors.end());
    EXPECT_EQ(errors, error);
    EXPECT_EQ(result.console, "");
  }
  EXPECT_TRUE(Entries(dir.path()).empty());
  RunResult help = RunScencheckAll(dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.console.rfind("Usage: scencheck-all [OPTIONS] PATH...\n", 0), 0u);
  RunResult version = RunScencheckAll(dir.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.console.rfind("scencheck-all ", 0), 0u);
}

// The user's language, or --lang over it: the texts of scencheck-all's own
// change, the words a matcher reads ("error") and the paths do not.
TEST(AllEndToEnd, MessagesInTheUsersLanguage) {
  TempDir dir;
  MakeFiles(dir, {{"a.txt", "clean\r\n"}});
  // PATH が指定されていません（--help を参照）
  const std::string ja_usage =
      "scencheck-all: PATH \xe3\x81\x8c\xe6\x8c\x87\xe5\xae\x9a\xe3\x81\x95\xe3\x82\x8c\xe3\x81\xa6\xe3\x81\x84"
      "\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93\xef\xbc\x88--help \xe3\x82\x92\xe5\x8f\x82\xe7\x85\xa7\xef\xbc\x89\n";
  // 使い方: scencheck-all [オプション] PATH...
  const std::string ja_help =
      "\xe4\xbd\xbf\xe3\x81\x84\xe6\x96\xb9: scencheck-all [\xe3\x82\xaa\xe3\x83\x97\xe3\x82\xb7\xe3\x83\xa7"
      "\xe3\x83\xb3] PATH...\n";
  // none: error: チェックしていません: そのファイルやフォルダーはありません
  // チェックしたスクリプト 1 件、指摘のあるスクリプト 0 件、指摘 0 件、チェックできなかったもの 1 件
  const std::string ja_run =
      "none: error: \xe3\x83\x81\xe3\x82\xa7\xe3\x83\x83\xe3\x82\xaf\xe3\x81\x97\xe3\x81\xa6\xe3\x81\x84\xe3\x81"
      "\xbe\xe3\x81\x9b\xe3\x82\x93: \xe3\x81\x9d\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab"
      "\xe3\x82\x84\xe3\x83\x95\xe3\x82\xa9\xe3\x83\xab\xe3\x83\x80\xe3\x83\xbc\xe3\x81\xaf\xe3\x81\x82\xe3\x82\x8a\xe3\x81"
      "\xbe\xe3\x81\x9b\xe3\x82\x93 [SC-NOT-CHECKED]\n"
      "\xe3\x83\x81\xe3\x82\xa7\xe3\x83\x83\xe3\x82\xaf\xe3\x81\x97\xe3\x81\x9f\xe3\x82\xb9\xe3\x82\xaf"
      "\xe3\x83\xaa\xe3\x83\x97\xe3\x83\x88 1 \xe4\xbb\xb6\xe3\x80\x81\xe6\x8c\x87\xe6\x91\x98\xe3\x81"
      "\xae\xe3\x81\x82\xe3\x82\x8b\xe3\x82\xb9\xe3\x82\xaf\xe3\x83\xaa\xe3\x83\x97\xe3\x83\x88 0 \xe4"
      "\xbb\xb6\xe3\x80\x81\xe6\x8c\x87\xe6\x91\x98 0 \xe4\xbb\xb6\xe3\x80\x81\xe3\x83\x81\xe3\x82\xa7"
      "\xe3\x83\x83\xe3\x82\xaf\xe3\x81\xa7\xe3\x81\x8d\xe3\x81\xaa\xe3\x81\x8b\xe3\x81\xa3\xe3\x81\x9f"
      "\xe3\x82\x82\xe3\x81\xae 1 \xe4\xbb\xb6\n";
  const std::string en_usage = "scencheck-all: no PATH given (see --help)\n";
  const std::string en_help = "Usage: scencheck-all [OPTIONS] PATH...\n";
  const std::string en_run = "none: error: not checked: no such file or folder [SC-NOT-CHECKED]\n" + SummaryLine(1, 0, 0, 1);
  struct Case {
    const char* locale;
    std::vector<std::string> lang;  // --lang and its value, or nothing
    bool japanese;
  };
  const Case cases[] = {
      {"ja_JP.UTF-8", {}, true},
      {"C", {}, false},
      {"C", {"--lang", "ja"}, true},
      {"ja_JP.UTF-8", {"--lang=en"}, false},
  };
  auto without_cr = [](std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + (c.lang.empty() ? "" : " " + c.lang.back()));
    RunOptions options;
    options.messages_locale = c.locale;
    auto run = [&](std::vector<std::string> args) {
      args.insert(args.begin(), c.lang.begin(), c.lang.end());
      return RunScencheckAll(dir.path(), args, options);
    };
    RunResult usage = run({});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(without_cr(usage.errors), c.japanese ? ja_usage : en_usage);
    RunResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(without_cr(help.console).rfind(c.japanese ? ja_help : en_help, 0), 0u);
    RunResult checked = run({"none", "a.txt", "--no-reports"});
    EXPECT_EQ(checked.status, 2);
    EXPECT_EQ(without_cr(checked.console), c.japanese ? ja_run : en_run);
  }
}

TEST(AllEndToEnd, WithoutScencheckBesideIt) {
  if (OnWindowsLeg()) GTEST_SKIP() << "the leg's folder holds both programs";
  TempDir bin;
  std::filesystem::copy_file(SCENCHECK_ALL_EXE, bin / "scencheck-all");
  TempDir dir;
  WriteBytes(dir / "a.txt", Sjis("\n＃a\r\n"));
  RunResult result = RunScencheckAll(dir.path(), {"a.txt"}, bin / "scencheck-all");
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.console, "a.txt:2:1: error: " + std::string(FaultOf(FaultKind::kCommandFullWidth).utf8) +
                                " [SC3]\n" + SummaryLine(1, 1, 1, 0));
  EXPECT_EQ(result.status, 1);
  // The report is scencheck's own.
  std::string report = ReadBytes(dir / "a_check.txt");
  EXPECT_EQ(RunScencheck(dir.path(), {"a.txt"}).status, 0);
  EXPECT_EQ(report, ReadBytes(dir / "a_check.txt"));
}

TEST(AllEndToEnd, FifoIsNotOpened) {
  if (OnWindowsLeg()) GTEST_SKIP() << "no FIFO in a Windows folder";
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "p.txt").c_str(), 0600), 0);
  MakeDirectory(dir / "g");
  ASSERT_EQ(mkfifo((dir / "g/q.txt").c_str(), 0600), 0);
  WriteBytes(dir / "g/a.txt", "#a\r\n");
  RunResult result = RunScencheckAll(dir.path(), {"p.txt", "g"});
  EXPECT_EQ(result.console,
            "p.txt: error: not checked: not a regular file or folder [SC-NOT-CHECKED]\n" + SummaryLine(1, 0, 0, 1));
  EXPECT_EQ(result.status, 2);
}

// The lists that pipelines make: on standard input, from a FIFO or a
// process substitution, NUL-separated, or empty.

TEST(AllLists, StandardInputInEveryForm) {
  TempDir dir;
  MakeFiles(dir, {{"a b.txt", Sjis("＃a\r\n")}, {"日本/c.txt", Sjis(kClean)}});
  const std::string list = "a b.txt\r\n" + ToolArgument("日本/c.txt") + "\r\n";
  WriteBytes(dir / "list", list);
  const std::string expected = FullWidthLine("a b.txt") + SummaryLine(2, 1, 1, 0);
  RunResult piped = RunScencheckAllWithStdin(dir.path(), {"@-"}, list);
  EXPECT_EQ(piped.console, expected);
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.errors, "");
  RunOptions from_file;
  from_file.program = "scencheck-all";
  from_file.stdin_file = "list";
  RunResult redirected = ToolRun(dir.path(), {"@-"}, from_file).Finish();
  EXPECT_EQ(redirected.console, expected);
  EXPECT_EQ(redirected.status, 1);
  // A list of many blocks, in many pipe writes.
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "a b.txt\n";
  many += list;
  RunResult large = RunScencheckAllWithStdin(dir.path(), {"--no-reports", "@-"}, many);
  EXPECT_EQ(large.console, expected);
  if (OnWindowsLeg()) return;
  // By name: standard input itself, a pipe or a file, and a process
  // substitution's /dev/fd/N, which is a pipe.
  RunResult dev_stdin = RunScencheckAllWithStdin(dir.path(), {"@/dev/stdin"}, list);
  EXPECT_EQ(dev_stdin.console, expected);
  EXPECT_EQ(dev_stdin.errors, "");
  RunResult by_name = ToolRun(dir.path(), {"@/dev/stdin"}, from_file).Finish();
  EXPECT_EQ(by_name.console, expected);
  RunOptions substitution;
  substitution.program = "scencheck-all";
  substitution.wrapper = {"bash", "-c", "exec \"$0\" @<(cat list)"};
  RunResult substituted = ToolRun(dir.path(), {}, substitution).Finish();
  EXPECT_EQ(substituted.console, expected);
  EXPECT_EQ(substituted.errors, "");
}

TEST(AllLists, FifoIsReadToItsEnd) {
  if (OnWindowsLeg()) GTEST_SKIP() << "no FIFO on Windows";
  TempDir dir;
  MakeFiles(dir, {{"a.txt", Sjis("＃a\r\n")}});
  ASSERT_EQ(mkfifo((dir / "list").c_str(), 0600), 0);
  RunOptions options;
  options.program = "scencheck-all";
  ToolRun run(dir.path(), {"@list"}, options);
  // The run waits in the open for a writer, then reads until it goes.
  int fifo = open((dir / "list").c_str(), O_WRONLY);
  ASSERT_GE(fifo, 0);
  const std::string first = "a.txt\n", second = "a.txt\n";
  ASSERT_EQ(write(fifo, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  ASSERT_EQ(write(fifo, second.data(), second.size()), static_cast<ssize_t>(second.size()));
  close(fifo);
  RunResult result = run.Finish();
  EXPECT_EQ(result.console, FullWidthLine("a.txt") + SummaryLine(1, 1, 1, 0));
  EXPECT_EQ(result.status, 1);
}

TEST(AllLists, ListsThatAreRefused) {
  TempDir dir;
  WriteBytes(dir / "with-nul", "a.txt\0b.txt\n"s);
  std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"@with-nul"}, "@with-nul holds a NUL byte (give -0 for a NUL-separated list)"},
  };
  if (OnWindowsLeg()) {
    cases.push_back({{"@NUL"}, "cannot read @NUL: not a regular file, pipe or standard input"});
  } else {
    // A device other than standard input could read forever.
    cases.push_back({{"@/dev/zero"}, "cannot read @/dev/zero: not a regular file, FIFO or standard input"});
    cases.push_back({{"@."}, "cannot read @.: not a regular file, FIFO or standard input"});
  }
  for (const auto& [args, error] : cases) {
    RunResult result = RunScencheckAll(dir.path(), args);
    std::string errors = result.errors;
    if (OnWindowsLeg()) errors.erase(std::remove(errors.begin(), errors.end(), '\r'), errors.end());
    EXPECT_EQ(errors, "scencheck-all: " + error + " (see --help)\n");
    EXPECT_EQ(result.status, 2);
  }
  if (OnWindowsLeg()) return;
  // Standard input that never ends is stopped at its first NUL.
  RunOptions zero;
  zero.program = "scencheck-all";
  zero.stdin_file = "/dev/zero";
  RunResult endless = ToolRun(dir.path(), {"@-"}, zero).Finish();
  EXPECT_EQ(endless.errors, "scencheck-all: @- holds a NUL byte (give -0 for a NUL-separated list) (see --help)\n");
  EXPECT_EQ(endless.status, 2);
}

TEST(AllLists, EmptyListChecksNothingAndPasses) {
  TempDir dir;
  WriteBytes(dir / "empty", "");
  WriteBytes(dir / "blank", "\r\n");
  const std::vector<std::string> runs[] = {{"@empty"}, {"@blank", "@empty"}, {"-0", "@empty"}};
  for (const auto& args : runs) {
    RunResult result = RunScencheckAll(dir.path(), args);
    EXPECT_EQ(result.console, SummaryLine(0, 0, 0, 0));
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 0);
  }
  RunResult piped = RunScencheckAllWithStdin(dir.path(), {"--fix", "@-"}, "");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"blank", "empty"}));
}

TEST(AllLists, NulSeparatedNames) {
  TempDir dir;
  // Spaces, a Japanese folder, a quote; on POSIX line ends too, which
  // Windows names cannot hold, nor quotes.
  std::vector<std::string> faulty = {"a b.txt", "日本語/第1話.txt"};
  std::vector<std::string> clean = {"c .txt"};
  if (!OnWindowsLeg()) {
    faulty.push_back("new\nline\r.txt");
    clean.push_back("\"q\".txt");
  }
  std::string list, expected;
  for (const std::string& name : faulty) {
    MakeFiles(dir, {{name, Sjis("＃a\r\n")}});
    list += ToolArgument(name) + '\0';
    std::string shown = name;
    if (!OnWindowsLeg()) shown = std::regex_replace(std::regex_replace(name, std::regex("\n"), "\\n"), std::regex("\r"), "\\r");
    expected += FullWidthLine(shown);
  }
  for (const std::string& name : clean) {
    MakeFiles(dir, {{name, Sjis(kClean)}});
    list += ToolArgument(name) + '\0';
  }
  int checked = static_cast<int>(faulty.size() + clean.size());
  int found = static_cast<int>(faulty.size());
  expected = Shown(expected + SummaryLine(checked, found, found, 0));
  WriteBytes(dir / "list", list);
  RunResult result = RunScencheckAll(dir.path(), {"--null", "@list"});
  EXPECT_EQ(result.console, expected);
  EXPECT_EQ(result.status, 1);
  RunResult piped = RunScencheckAllWithStdin(dir.path(), {"@-", "-0"}, list);
  EXPECT_EQ(piped.console, expected);
}

// The manual's example, in a git repository whose folders have Japanese
// (UTF-8) names, which git quotes in its lines but not with -z.
TEST(AllLists, GitListOfJapaneseNames) {
  if (OnWindowsLeg()) GTEST_SKIP() << "git runs on the native leg";
  if (std::system("git --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "git not found";
  TempDir dir;
  WriteBytes(dir / "list", "");
  std::filesystem::create_directories(dir / "game/第1章");
  std::filesystem::create_directories(dir / "game/sys");
  WriteBytes(dir / "game/第1章/開始.txt", Sjis("＃bg\r\n"));
  WriteBytes(dir / "game/sys/ev.ks", Sjis("\r\n#bg\r\n"));
  WriteBytes(dir / "game/sys/clean.txt", Sjis(kClean));
  WriteBytes(dir / "game/notes.md", "x\n");
  // No config of the user's or the system's.
  const std::string git = "HOME='" + dir.path() + "' GIT_CONFIG_NOSYSTEM=1 git -C '" + dir.path() + "/game' ";
  ASSERT_EQ(std::system((git + "init -q && " + git + "add . && " + git +
                         "-c user.name=t -c user.email=t@example.com commit -qm scripts").c_str()),
            0);
  RunOptions options;
  options.program = "scencheck-all";
  options.wrapper = {"sh", "-c", "export HOME=\"$PWD\" GIT_CONFIG_NOSYSTEM=1; git ls-files -z '*.txt' '*.ks' | \"$0\" -0 @-"};
  ToolRun run(dir.path() + "/game", {}, options);
  RunResult result = run.Finish();
  EXPECT_EQ(result.console, "sys/ev.ks:2:1: error: " + std::string(FaultOf(FaultKind::kBlankBeforeCommand).utf8) +
                                " [SC2]\n" + FullWidthLine("第1章/開始.txt") + SummaryLine(3, 2, 2, 0));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "");
  // Its lines quote the name: such a line names no file, and says so.
  RunResult quoted = RunScencheckAllWithStdin(dir.path() + "/game", {"@-"}, "\"\\347\\254\\2541\\347\\253\\240/\\351\\226\\213\\345\\247\\213.txt\"\n");
  EXPECT_EQ(quoted.status, 2);
}

TEST(AllEndToEnd, NameOutsideTheCodePage) {
  if (!OnWindowsLeg()) GTEST_SKIP() << "names are bytes on POSIX";
  TempDir dir;
  MakeFiles(dir, {{"g/𠮷.txt", "#a\r\n"}, {"g/吉.txt", Sjis("＃a\r\n")}});
  RunResult result = RunScencheckAll(dir.path(), {"g"});
  EXPECT_EQ(result.console,
            "g\\吉.txt:1:1: error: '＃' コマンド命令が全角になっています [SC3]\n"
            "g\\𠮷.txt: error: not checked: the name cannot be held by the code page [SC-NOT-CHECKED]\n" +
                SummaryLine(1, 1, 1, 1));
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(Entries(dir / "g"), (std::set<std::string>{"𠮷.txt", "吉.txt", "吉_check.txt"}));
  // Without a report the name needs no tool path: the script is opened by
  // its Unicode name and checked, and with --fix mended.
  WriteBytes(dir / "g/𠮷.txt", Sjis("＃a\r\n"));
  RunResult listed = RunScencheckAll(dir.path(), {"--no-reports", "g"});
  EXPECT_EQ(listed.console,
            "g\\吉.txt:1:1: error: '＃' コマンド命令が全角になっています [SC3]\n"
            "g\\𠮷.txt:1:1: error: '＃' コマンド命令が全角になっています [SC3]\n" +
                SummaryLine(2, 2, 2, 0));
  RunResult fixed = RunScencheckAll(dir.path(), {"--no-reports", "--fix", "g"});
  EXPECT_EQ(fixed.status, 0) << fixed.console;
  EXPECT_EQ(ReadBytes(dir / "g/𠮷.txt"), "#a\r\n");
  EXPECT_EQ(Entries(dir / "g"), (std::set<std::string>{"𠮷.txt", "吉.txt", "吉_check.txt"}));
}

// Natively a name is its bytes: the output, promised as UTF-8, shows the
// bytes of a Shift-JIS name and the control bytes as escapes, in every
// format and in a diagnostic.
TEST(AllEndToEnd, NamesOfNoUtf8AndControlBytes) {
  if (OnWindowsLeg()) GTEST_SKIP() << "names are Unicode on Windows, and hold no control byte";
  TempDir dir;
  // 話 is 0x98 0x62 in Shift-JIS, as the file is named.
  const std::string name = "g/話\t\x1b.txt";
  const std::string shown = "g/\\x98b\\t\\x1b.txt";
  MakeFiles(dir, {{name, "\r\n#a\r\n"}});
  const std::string text = "コマンドの前の行に空白行が存在しています";
  RunResult gnu = RunScencheckAll(dir.path(), {"g"});
  EXPECT_EQ(gnu.console, shown + ":2:1: error: " + text + " [SC2]\n" + SummaryLine(1, 1, 1, 0));
  RunResult github = RunScencheckAll(dir.path(), {"--format", "github", "g"});
  EXPECT_EQ(github.console, "::error file=" + shown + ",line=2,col=1,title=SC2 BlankLineBeforeCommand::" + text + "\n" + SummaryLine(1, 1, 1, 0));
  // The diff's header quotes it as git does.
  RunResult diff = RunScencheckAll(dir.path(), {"--diff", "g"});
  const std::string quoted = "/g/\\230b\\t\\033.txt\"";
  EXPECT_EQ(diff.console, "diff --git \"a" + quoted + " \"b" + quoted + "\n--- \"a" + quoted + "\n+++ \"b" + quoted +
                              "\n@@ -1,2 +1 @@\n-\r\n #a\r\n");
  RunResult missing = RunScencheckAll(dir.path(), {"@\x98\t"});
  EXPECT_EQ(missing.errors, "scencheck-all: cannot read @\\x98\\t: no such file or folder (see --help)\n");
  EXPECT_EQ(missing.status, 2);
}

// The form Visual Studio and the Windows editors' tag jumps read, on both
// legs: the paths as the walk gives them (backslashes on Windows), the
// column where the check knows it, a record about the whole file after its
// path alone; the words the same in either language.
TEST(AllEndToEnd, MsvcLinesAsTagJumpsReadThem) {
  TempDir dir;
  MakeFiles(dir, {{"g/a.txt", Sjis("＃a\r\n")},
                  {"g/b.txt", std::string(1022, 'x') + Sjis("＃a\r\n")},
                  {"g/u.txt", "\xef\xbb\xbf//a\r\n"}});
  const std::string full_width = " error SC3: '＃' コマンド命令が全角になっています\n";
  RunResult result = RunScencheckAll(dir.path(), {"--no-reports", "--format", "msvc", "g", "none.txt"});
  EXPECT_EQ(result.console,
            WalkJoined("g", "a.txt") + "(1,1):" + full_width + WalkJoined("g", "b.txt") + "(1):" + full_width +
                WalkJoined("g", "u.txt") +
                " : warning SC-ENCODING: starts with a UTF-8 byte-order mark: save it as Shift-JIS (ANSI), "
                "without one; its check cannot be trusted\n"
                "none.txt : error SC-NOT-CHECKED: not checked: no such file or folder\n" +
                SummaryLine(3, 3, 3, 1));
  EXPECT_EQ(result.status, 2);
  RunResult japanese = RunScencheckAll(dir.path(), {"--no-reports", "--lang", "ja", "--format", "msvc", "g"});
  EXPECT_EQ(japanese.console.substr(0, japanese.console.find('\n') + 1), WalkJoined("g", "a.txt") + "(1,1):" + full_width);
}

// At the start of a line of a CI log, "::" begins a GitHub workflow
// command: a path that starts so gets "./" before it in both line formats.
TEST(AllEndToEnd, PathThatWouldReadAsAWorkflowCommand) {
  if (OnWindowsLeg()) GTEST_SKIP() << "a Windows name holds no ':'";
  TempDir dir;
  MakeFiles(dir, {{"::error::x.txt", Sjis("＃a\r\n")}});
  RunResult gnu = RunScencheckAll(dir.path(), {"--no-reports", "::error::x.txt"});
  EXPECT_EQ(gnu.console, FullWidthLine("./::error::x.txt") + SummaryLine(1, 1, 1, 0));
  RunResult msvc = RunScencheckAll(dir.path(), {"--no-reports", "--format", "msvc", "::error::x.txt"});
  EXPECT_EQ(msvc.console,
            "./::error::x.txt(1,1): error SC3: '＃' コマンド命令が全角になっています\n" + SummaryLine(1, 1, 1, 0));
}

// --fix and --diff.
const std::string kToMend = "／ a\r\n\r\n  #bg 01\r\n＃bg 02\r\n\r\n#bg 03\r\n「はい」\r\n";
const std::string kMended = "/ a\r\n#bg 01\r\n#bg 02\r\n#bg 03\r\n「はい」\r\n";
// The check sees the line feed after 1022 bytes as a blank line of its own.
const std::string kPieceBlank = std::string(1022, 'x') + "\r\n#a\r\n";

void MakeFolderToMend(const TempDir& dir) {
  MakeFiles(dir, {{"g/a.txt", Sjis(kToMend)},
                  {"g/b.txt", Sjis(kClean)},
                  {"g/c.txt", kPieceBlank},
                  {"g/d.txt", Sjis("x\n\n＃y")}});
}

const std::string kMendLinesOfA =
    "g|a.txt:1: mended: '／' コメントが全角になっています [SC-MENDED]\n"
    "g|a.txt:3: mended: コマンド命令が行の先頭になっていません [SC-MENDED]\n"
    "g|a.txt:3: mended: コマンドの前の行に空白行が存在しています [SC-MENDED]\n"
    "g|a.txt:4: mended: '＃' コマンド命令が全角になっています [SC-MENDED]\n"
    "g|a.txt:6: mended: コマンドの前の行に空白行が存在しています [SC-MENDED]\n";
const std::string kLinesOfC =
    "g|c.txt:2: warning: not mended: コマンドの前の行に空白行が存在しています (the blank line "
    "before it is part of a longer line) [SC-NOT-MENDED]\n"
    "g|c.txt:2:1: error: コマンドの前の行に空白行が存在しています [SC2]\n";

std::string WithoutCr(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

TEST(AllFix, MendsInPlaceThenChecksTheMendedScripts) {
  TempDir dir;
  MakeFolderToMend(dir);
  // Run as root, the mend keeps another owner's script that owner's.
  bool root = !OnWindowsLeg() && geteuid() == 0;
  if (!OnWindowsLeg()) {
    ASSERT_EQ(chmod((dir / "g/a.txt").c_str(), 0640), 0);
  }
  if (root) {
    ASSERT_EQ(chown((dir / "g/a.txt").c_str(), 65534, 65534), 0);
  }
  RunResult result = RunScencheckAll(dir.path(), {"--fix", "g"});
  EXPECT_EQ(result.console, Shown(kMendLinesOfA + kLinesOfC +
                                  "g|d.txt:3: mended: '＃' コマンド命令が全角になっています [SC-MENDED]\n"
                                  "g|d.txt:3: mended: コマンドの前の行に空白行が存在しています [SC-MENDED]\n" +
                                  MendSummaryLine(4, 2, 7, 1, 1, 0)));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(ReadBytes(dir / "g/a.txt"), Sjis(kMended));
  EXPECT_EQ(ReadBytes(dir / "g/b.txt"), Sjis(kClean));
  EXPECT_EQ(ReadBytes(dir / "g/c.txt"), kPieceBlank);
  EXPECT_EQ(ReadBytes(dir / "g/d.txt"), "x\n#y");
  // No new file is left beside the scripts; the permission bits are kept.
  EXPECT_EQ(Entries(dir / "g"), (std::set<std::string>{"a.txt", "a_check.txt", "b.txt", "b_check.txt",
                                                       "c.txt", "c_check.txt", "d.txt", "d_check.txt"}));
  if (!OnWindowsLeg()) {
    struct stat st;
    ASSERT_EQ(stat((dir / "g/a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
      EXPECT_EQ(st.st_uid, 65534u);
      EXPECT_EQ(st.st_gid, 65534u);
    }
  }
  // The reports are those of the mended scripts.
  TempDir single;
  MakeFiles(single, {{"g/a.txt", Sjis(kMended)}});
  RunScencheck(single.path(), {OnWindowsLeg() ? "g\\a.txt" : "g/a.txt"});
  EXPECT_EQ(ReadBytes(dir / "g/a_check.txt"), ReadBytes(single / "g/a_check.txt"));

  // Mended once, a folder has nothing more to mend.
  RunResult again = RunScencheckAll(dir.path(), {"--fix", "-j", "1", "g"});
  EXPECT_EQ(again.console, Shown(kLinesOfC + MendSummaryLine(4, 0, 0, 1, 1, 0)));
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(ReadBytes(dir / "g/a.txt"), Sjis(kMended));
  RunResult clean = RunScencheckAll(dir.path(), {"--fix", "g/a.txt", "g/d.txt"});
  EXPECT_EQ(clean.console, MendSummaryLine(2, 0, 0, 0, 0, 0));
  EXPECT_EQ(clean.status, 0);
}

std::string DiffHeader(const std::string& name) {
  return "diff --git a/" + name + " b/" + name + "\n--- a/" + name + "\n+++ b/" + name + "\n";
}

TEST(AllFix, DiffShowsTheMendAndWritesNoScript) {
  TempDir dir;
  MakeFolderToMend(dir);
  RunResult result = RunScencheckAll(dir.path(), {"--diff", "g"});
  // The scripts' own bytes and line ends, under git's header on every leg.
  EXPECT_EQ(result.console,
            DiffHeader("g/a.txt") +
                Sjis("@@ -1,7 +1,5 @@\n-／ a\r\n+/ a\r\n-\r\n-  #bg 01\r\n+#bg 01\r\n-＃bg 02\r\n"
                     "+#bg 02\r\n-\r\n #bg 03\r\n 「はい」\r\n") +
                DiffHeader("g/d.txt") +
                Sjis("@@ -1,3 +1,2 @@\n x\n-\n-＃y\n\\ No newline at end of file\n"
                     "+#y\n\\ No newline at end of file\n"));
  EXPECT_EQ(WithoutCr(result.errors),
            Shown(Prefixed("g|a.txt:", "|1:1: warning: '／' コメントが全角になっています [SC1]\n"
                                       "|3:1: error: コマンド命令が行の先頭になっていません [SC4]\n"
                                       "|4:1: error: '＃' コマンド命令が全角になっています [SC3]\n"
                                       "|6:1: error: コマンドの前の行に空白行が存在しています [SC2]\n") +
                  kLinesOfC + "g|d.txt:3:1: error: '＃' コマンド命令が全角になっています [SC3]\n" +
                  SummaryLine(4, 3, 6, 0)));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ReadBytes(dir / "g/a.txt"), Sjis(kToMend));
  EXPECT_EQ(ReadBytes(dir / "g/d.txt"), Sjis("x\n\n＃y"));
  EXPECT_TRUE(PathExists(dir / "g/a_check.txt"));
}

// A word for sh, whatever bytes it holds.
std::string ShellWord(const std::string& text) {
  std::string word = "'";
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

bool HasCommand(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The files under a folder by their paths in it, with their bytes.
std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    files[std::filesystem::relative(entry.path(), root).string()] = ReadBytes(entry.path().string());
  }
  return files;
}

// --diff is a patch: git apply and patch -p1 make of a copy of the tree
// what --fix makes of another, byte for byte, whatever the names hold,
// whatever the line ends, past a 0x1A and along a line longer than any
// block the tool reads.
TEST(AllFix, DiffAppliesAsAPatchAsTheMendWrites) {
  for (const char* tool : {"git", "patch"}) {
    if (!HasCommand(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  std::string long_line;
  for (int i = 0; i < 100000; ++i) long_line += "\x82\xa0x";
  // Names as bytes: natively UTF-8 names are no Shift-JIS text, yet files.
  std::vector<std::pair<std::string, std::string>> files = {
      {"game/a b/sp ace.txt", Sjis(kToMend)},
      {"game/ゲーム/台本.txt", Sjis("x\n\n＃y\n「はい」\n\n#z")},
      {"game/eof.txt", "\r\n#a\r\n\x1a\r\n\r\n#b\n\x82"},
      {"game/long.txt", "\r\n#a\r\n  #" + long_line + "\r\n" + long_line + "\r\n\r\n#b\r\n"},
      {"game/clean.txt", Sjis(kClean)},
  };
  if (!OnWindowsLeg()) {
    // Windows names hold no control byte, nor a double quote.
    files.insert(files.end(), {{"game/t\tab\x01.txt", "\n#a\n"},
                               {"game/new\nline.txt", "\n#a\n"},
                               {"game/q\"b\\s.txt", "\n#a\n"},
                               {"game/" + Sjis("話") + ".txt", "\n#a\n"}});
  }
  TempDir dir;
  for (const char* copy : {"diffed", "fixed", "git", "patch"}) {
    for (const auto& [name, bytes] : files) {
      std::string path = dir / (std::string(copy) + "/" + name);
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      WriteBytes(path, bytes);
    }
  }
  RunResult diff = RunScencheckAll(dir / "diffed", {"--diff", "--no-reports", "game"});
  ASSERT_EQ(diff.status, 1) << diff.errors;
  RunResult fix = RunScencheckAll(dir / "fixed", {"--fix", "--no-reports", "game"});
  ASSERT_EQ(fix.status, 0) << fix.console;
  const std::map<std::string, std::string> fixed = Tree(dir / "fixed");
  // Every script but the clean one has something mended.
  const std::map<std::string, std::string> original = Tree(dir / "diffed");
  ASSERT_EQ(fixed.size(), files.size());
  for (const auto& [name, bytes] : fixed) EXPECT_EQ(bytes == original.at(name), name == "game/clean.txt") << name;

  WriteBytes(dir / "mend.patch", diff.console);
  const std::string patch_file = ShellWord(dir / "mend.patch");
  // In a repository of its own, so that no setting or tree around it counts.
  const std::string git = "cd " + ShellWord(dir / "git") +
                          " && git init -q && git -c core.autocrlf=false -c core.safecrlf=false apply " +
                          "--whitespace=nowarn " + patch_file;
  EXPECT_EQ(std::system(git.c_str()), 0) << git;
  std::filesystem::remove_all(dir / "git/.git");
  EXPECT_TRUE(Tree(dir / "git") == fixed) << "git apply";
  const std::string patch = "cd " + ShellWord(dir / "patch") + " && patch -p1 -s -N <" + patch_file;
  EXPECT_EQ(std::system(patch.c_str()), 0) << patch;
  EXPECT_TRUE(Tree(dir / "patch") == fixed) << "patch -p1";
}

// The names a diff's "+++" lines give, without their "b/".
std::vector<std::string> NewNames(const std::string& diff) {
  std::vector<std::string> names;
  for (std::size_t at = 0; (at = diff.find("\n+++ b/", at)) != std::string::npos; ++at) {
    std::size_t start = at + 7;
    names.push_back(diff.substr(start, diff.find('\n', start) - start));
  }
  return names;
}

// In a git work tree, known by its `.git` folder or (a linked worktree's,
// a submodule's) file, a diff names its scripts from the tree's top,
// however they are named from the folder the run starts in; outside one,
// and for a script outside the tree, the path as given.
TEST(AllFix, DiffNamesScriptsFromTheWorkTreesTop) {
  enum class Git { kFolder, kFile, kNone };
  for (Git git : {Git::kFolder, Git::kFile, Git::kNone}) {
    SCOPED_TRACE(static_cast<int>(git));
    TempDir dir;
    MakeFiles(dir, {{"w/game/ch1/a.txt", "\n#a\n"},
                    {"w/game/ch1/sub/d.txt", "\n#d\n"},
                    {"w/game/ch2/b.txt", "\n#b\n"},
                    {"w/game/ch2/c.txt", "\n#c\n"},
                    {"out/e.txt", "\n#e\n"}});
    if (git == Git::kFolder) std::filesystem::create_directories(dir / "w/.git");
    if (git == Git::kFile) WriteBytes(dir / "w/.git", "gitdir: ../repo/.git/worktrees/w\n");
    // On Windows a drive's current folder and backslashes too.
    const bool windows = OnWindowsLeg();
    RunResult diff = RunScencheckAll(dir / "w/game/ch1", {"--diff", "--no-reports", windows ? "Z:a.txt" : "a.txt",
                                                           windows ? "sub\\.\\d.txt" : "sub/./d.txt", "../ch2/b.txt",
                                                           ToolPath(dir / "w/game/ch2/c.txt"), "../../../out/e.txt"});
    EXPECT_EQ(diff.status, 1) << diff.errors;
    // An absolute path outside a work tree loses its root (and drive).
    const std::string rootless = dir.path().substr(1);
    std::vector<std::string> names = {"game/ch1/a.txt", "game/ch1/sub/d.txt", "game/ch2/b.txt", "game/ch2/c.txt",
                                      "../../../out/e.txt"};
    if (git == Git::kNone) {
      names = {"a.txt", "sub/d.txt", "../ch2/b.txt", rootless + "/w/game/ch2/c.txt", "../../../out/e.txt"};
    }
    EXPECT_EQ(NewNames(diff.console), names);
  }
}

// The current folder and the scripts' folders count as the system finds
// them, links followed: as git finds its top, and as it takes no path
// beyond a link.
TEST(AllFix, DiffNamesFoldersReachedThroughLinksWhereTheyAre) {
  if (OnWindowsLeg()) GTEST_SKIP() << "the host's links are the native leg's";
  TempDir dir;
  MakeFiles(dir, {{"w/game/ch1/a.txt", "\n#a\n"}});
  std::filesystem::create_directories(dir / "w/.git");
  std::filesystem::create_directory_symlink(dir / "w/game/ch1", dir / "ch1");
  std::filesystem::create_directory_symlink("game/ch1", dir / "w/alias");
  EXPECT_EQ(NewNames(RunScencheckAll(dir / "ch1", {"--diff", "a.txt"}).console),
            std::vector<std::string>{"game/ch1/a.txt"});
  EXPECT_EQ(NewNames(RunScencheckAll(dir / "w", {"--diff", "alias/a.txt"}).console),
            std::vector<std::string>{"game/ch1/a.txt"});
}

// The manual's case with the real git: a diff made in a folder of a work
// tree, of a linked worktree too, is applied by git apply in that folder,
// and one of a script beside it in a folder that holds both, making of the
// scripts what --fix makes. (git apply in a folder skips the paths outside
// it, as it does for git diff's patches.)
TEST(AllFix, DiffMadeInAWorkTreesFolderAppliesThereWithGit) {
  if (!HasCommand("git")) GTEST_SKIP() << "git is not installed";
  const std::vector<std::pair<std::string, std::string>> files = {
      {"game/ch1/a.txt", Sjis(kToMend)}, {"game/ch1/sub/d.txt", "x\r\n\r\n#y\r\n"}, {"game/ch2/b.txt", "\n#b\n"}};
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "linked worktree" : "work tree");
    TempDir dir;
    for (const char* copy : {"fixed", "repo"}) {
      for (const auto& [name, bytes] : files) {
        std::string path = dir / (std::string(copy) + "/" + name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteBytes(path, bytes);
      }
    }
    ASSERT_EQ(RunScencheckAll(dir / "fixed/game/ch1", {"--fix", "--no-reports", ".", "../ch2"}).status, 0);
    const std::string git = "HOME=" + ShellWord(dir.path()) + " GIT_CONFIG_NOSYSTEM=1 git ";
    const std::string in_repo = "cd " + ShellWord(dir / "repo") + " && ";
    ASSERT_EQ(std::system((in_repo + git + "init -q && " + git + "add . && " + git +
                           "-c user.name=t -c user.email=t@t commit -qm t").c_str()),
              0);
    std::string tree = dir / "repo";
    if (linked) {
      ASSERT_EQ(std::system((in_repo + git + "worktree add -q ../linked").c_str()), 0);
      tree = dir / "linked";
      ASSERT_TRUE(std::filesystem::is_regular_file(tree + "/.git"));
    }
    WriteBytes(dir / "ch1.patch", RunScencheckAll(tree + "/game/ch1", {"--diff", "--no-reports", "."}).console);
    WriteBytes(dir / "ch2.patch", RunScencheckAll(tree + "/game/ch1", {"--diff", "--no-reports", "../ch2"}).console);
    const std::map<std::string, std::string> before = Tree(tree + "/game");
    const std::string apply = git + "apply --whitespace=nowarn ";
    const std::string in_ch1 = "cd " + ShellWord(tree + "/game/ch1") + " && ";
    EXPECT_EQ(std::system((in_ch1 + apply + "--check " + ShellWord(dir / "ch1.patch")).c_str()), 0);
    EXPECT_TRUE(Tree(tree + "/game") == before) << "--check changes nothing";
    EXPECT_EQ(std::system((in_ch1 + apply + ShellWord(dir / "ch1.patch")).c_str()), 0);
    const std::string in_game = "cd " + ShellWord(tree + "/game") + " && ";
    EXPECT_EQ(std::system((in_game + apply + ShellWord(dir / "ch2.patch")).c_str()), 0);
    EXPECT_TRUE(Tree(tree + "/game") == Tree(dir / "fixed/game"));
  }
}

// Diffs are written on the main thread as each script's turn comes: the
// same, in the walk's order, for every job count.
TEST(AllFix, DiffsComeInTheWalksOrderForEveryJobCount) {
  TempDir dir;
  MakeGame(dir, 48);
  RunResult one = RunScencheckAll(dir.path(), {"--diff", "-j", "1", "game"});
  RunResult eight = RunScencheckAll(dir.path(), {"--diff", "-j8", "game"});
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(one.console, eight.console);
  EXPECT_EQ(one.errors, eight.errors);
  std::vector<std::string> headers;
  for (std::size_t at = 0; (at = one.console.find("--- ", at)) != std::string::npos; ++at) {
    if (at == 0 || one.console[at - 1] == '\n') {
      headers.push_back(one.console.substr(at, one.console.find('\n', at) - at));
    }
  }
  EXPECT_EQ(headers.size(), 48u);
  // The walk's order: folder a before b, each by the bytes of its names.
  EXPECT_TRUE(std::is_sorted(headers.begin(), headers.end()));
}

// A diff streams: a script of one line of 16 MiB, marked and with faults
// around it, is diffed in a few MiB; held whole, its line took some ten
// times its size.
TEST(AllFix, DiffOfALongLineInBoundedMemory) {
  if (OnWindowsLeg()) GTEST_SKIP() << "Wine's own memory would swamp the figure";
  if (UnderAddressSanitizer()) GTEST_SKIP() << "the sanitizer keeps freed memory in quarantine";
  if (UnderThreadSanitizer()) GTEST_SKIP() << "the sanitizer's shadow adds to every page the run touches, enough to pass the bound";
  TempDir dir;
  WriteBytes(dir / "small.txt", "\r\n#a\r\n");
  RunResult small = RunScencheckAll(dir.path(), {"--diff", "small.txt"});
  auto repeated = [](const std::string& unit) {
    std::string out;
    for (int i = 0; i < 1 << 22; ++i) out += unit;
    return out;
  };
  // Made only after the run: the child's peak counts the pages it shares
  // with this process until it starts scencheck-all.
  WriteBytes(dir / "big.txt", "\r\n#a\r\n  #" + repeated("\x82\xa0xy") + "\r\n\r\n#b\r\n");
  RunResult result = RunScencheckAll(dir.path(), {"--diff", "big.txt"});
  EXPECT_EQ(result.status, 1);
  const std::string line = repeated("\x82\xa0xy");
  EXPECT_TRUE(result.console == DiffHeader("big.txt") + "@@ -1,5 +1,3 @@\n-\r\n #a\r\n-  #" + line + "\r\n+#" +
                                    line + "\r\n-\r\n #b\r\n")
      << result.console.size();
  RecordProperty("peak_rss_kib", std::to_string(result.peak_rss_kib));
  EXPECT_LT(result.peak_rss_kib, small.peak_rss_kib + 8 * 1024)
      << "peak " << result.peak_rss_kib << " KiB, small script " << small.peak_rss_kib << " KiB";
}

TEST(AllFix, GithubNotices) {
  TempDir dir;
  MakeFiles(dir, {{"a.txt", Sjis("＃a\r\n")}});
  RunResult result = RunScencheckAll(dir.path(), {"--fix", "--format", "github", "a.txt"});
  EXPECT_EQ(result.console, "::notice file=a.txt,line=1,title=SC-MENDED Mended::mended: '＃' コマンド命令が全角になっています\n" +
                                MendSummaryLine(1, 1, 1, 0, 0, 0));
  EXPECT_EQ(result.status, 0);
}

TEST(AllFix, ScriptsThatMustBeLeftAsTheyAre) {
  if (OnWindowsLeg()) GTEST_SKIP() << "links and permission bits are the native leg's";
  TempDir dir;
  const std::string fault = "\r\n#a\r\n";
  MakeFiles(dir, {{"g/bom.txt", "\xef\xbb\xbfx\r\n" + fault},
                  {"g/hard.txt", fault},
                  {"g/ro.txt", fault},
                  {"other/real.txt", fault}});
  ASSERT_EQ(symlink("../other/real.txt", (dir / "g/link.txt").c_str()), 0);
  ASSERT_EQ(link((dir / "g/hard.txt").c_str(), (dir / "other/hard2.txt").c_str()), 0);
  ASSERT_EQ(chmod((dir / "g/ro.txt").c_str(), 0444), 0);
  // A link in a folder is not followed: named, it is checked under its name.
  RunResult result = RunScencheckAll(dir.path(), {"--fix", "g", "g/link.txt"});
  const std::string blank = ":2:1: error: コマンドの前の行に空白行が存在しています [SC2]\n";
  EXPECT_EQ(result.console,
            "g/bom.txt: warning: starts with a UTF-8 byte-order mark: save it as Shift-JIS (ANSI), "
            "without one; its check cannot be trusted [SC-ENCODING]\n"
            "g/bom.txt: error: not mended: it is not saved as Shift-JIS (see the warning above) [SC-NOT-MENDED]\n"
            "g/bom.txt:3:1: error: コマンドの前の行に空白行が存在しています [SC2]\n"
            "g/hard.txt: error: not mended: it has 2 hard links: a new file in its place would "
            "split them [SC-NOT-MENDED]\n"
            "g/hard.txt" + blank +
            "g/ro.txt: error: not mended: the script is read-only [SC-NOT-MENDED]\n"
            "g/ro.txt" + blank +
            "g/link.txt: error: not mended: a symbolic link: a new file in its place would replace "
            "the link [SC-NOT-MENDED]\n"
            "g/link.txt" + blank + MendSummaryLine(4, 0, 0, 4, 5, 0));
  // ro.txt's mend failed for want of write access.
  EXPECT_EQ(result.status, 2);
  for (const char* name : {"g/hard.txt", "g/ro.txt", "other/real.txt"}) {
    EXPECT_EQ(ReadBytes(dir / name), fault) << name;
  }
  EXPECT_EQ(ReadBytes(dir / "g/bom.txt"), "\xef\xbb\xbfx\r\n" + fault);
}

// Runs scencheck-all with args in dir, where ro/a.txt (a blank line before
// a command) lies in a 0555 folder the run may not write into: root writes
// into any, so as root the run is nobody's, who may enter dir. false when
// that cannot be done.
bool RunInFolderItMayNotWrite(const TempDir& dir, const std::vector<std::string>& args, RunResult* result) {
  MakeFiles(dir, {{"ro/a.txt", "\r\n#a\r\n"}});
  EXPECT_EQ(chmod((dir / "ro/a.txt").c_str(), 0666), 0);
  EXPECT_EQ(chmod((dir / "ro").c_str(), 0555), 0);
  RunOptions options;
  options.program = "scencheck-all";
  if (geteuid() == 0) {
    // Root writes into any folder: run as nobody, who may enter this one,
    // on a script of nobody's own, whose owner a new file could keep.
    if (!AsNobodyWhenRoot(&options)) return false;
    EXPECT_EQ(chmod(dir.path().c_str(), 0755), 0);
    EXPECT_EQ(chown((dir / "ro/a.txt").c_str(), 65534, 65534), 0);
  }
  *result = ToolRun(dir.path(), args, options).Finish();
  chmod((dir / "ro").c_str(), 0755);
  return true;
}

TEST(AllFix, FolderThatTakesNoNewFile) {
  if (OnWindowsLeg()) GTEST_SKIP() << "permission bits are the native leg's";
  TempDir dir;
  RunResult result;
  if (!RunInFolderItMayNotWrite(dir, {"--fix", "ro"}, &result)) GTEST_SKIP() << WhyNotAsNobody();
  EXPECT_EQ(result.console,
            "ro/a.txt: error: not mended: its folder cannot take a new file: permission denied [SC-NOT-MENDED]\n"
            "ro/a.txt:2:1: error: コマンドの前の行に空白行が存在しています [SC2]\n"
            "ro/a.txt: error: not checked: the report ro/a_check.txt cannot be written: permission denied; " +
                kNoReportsHint + MendSummaryLine(0, 0, 0, 1, 1, 1));
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(ReadBytes(dir / "ro/a.txt"), "\r\n#a\r\n");
  EXPECT_EQ(Entries(dir / "ro"), (std::set<std::string>{"a.txt"}));
}

// A mend left by design (the encoding in doubt, a link) is a finding like
// any fault left, status 1; one the run could not do is status 2.
TEST(AllFix, RefusalsByDesignAreFindings) {
  if (OnWindowsLeg()) GTEST_SKIP() << "links are the native leg's";
  TempDir dir;
  const std::string fault = "\r\n#a\r\n";
  MakeFiles(dir, {{"g/bom.txt", "\xef\xbb\xbfx\r\n" + fault}, {"g/hard.txt", fault}, {"other/real.txt", fault}});
  ASSERT_EQ(symlink("../other/real.txt", (dir / "g/link.txt").c_str()), 0);
  ASSERT_EQ(link((dir / "g/hard.txt").c_str(), (dir / "other/hard2.txt").c_str()), 0);
  RunResult result = RunScencheckAll(dir.path(), {"--fix", "--no-reports", "g", "g/link.txt"});
  EXPECT_EQ(result.status, 1) << result.console;
  EXPECT_NE(result.console.find("g/link.txt: error: not mended: a symbolic link"), std::string::npos);
  EXPECT_NE(result.console.find("g/hard.txt: error: not mended: it has 2 hard links"), std::string::npos);
  EXPECT_NE(result.console.find("g/bom.txt: error: not mended: it is not saved as Shift-JIS"), std::string::npos);
}

// --diff needs no write access: a read-only script gets its patch, and a
// note that --fix will not write it. On Windows that is the read-only
// attribute, which Wine gives a file without write bits.
TEST(AllFix, DiffOfAReadOnlyScript) {
  TempDir dir;
  MakeFiles(dir, {{"ro.txt", "\r\n#a\r\n"}});
  ASSERT_EQ(chmod((dir / "ro.txt").c_str(), 0444), 0);
  RunResult diff = RunScencheckAll(dir.path(), {"--diff", "--no-reports", "ro.txt"});
  RunResult fix = RunScencheckAll(dir.path(), {"--fix", "--no-reports", "ro.txt"});
  chmod((dir / "ro.txt").c_str(), 0644);
  EXPECT_EQ(diff.console, DiffHeader("ro.txt") + "@@ -1,2 +1 @@\n-\r\n #a\r\n");
  EXPECT_EQ(WithoutCr(diff.errors), "ro.txt: note: --fix will not write it: the script is read-only [SC-NOT-MENDED]\n"
                                    "ro.txt:2:1: error: コマンドの前の行に空白行が存在しています [SC2]\n" +
                                        SummaryLine(1, 1, 1, 0));
  EXPECT_EQ(diff.status, 1);
  EXPECT_EQ(fix.console, "ro.txt: error: not mended: the script is read-only [SC-NOT-MENDED]\n"
                         "ro.txt:2:1: error: コマンドの前の行に空白行が存在しています [SC2]\n" +
                             MendSummaryLine(1, 0, 0, 1, 1, 0));
  EXPECT_EQ(fix.status, 2);
  EXPECT_EQ(ReadBytes(dir / "ro.txt"), "\r\n#a\r\n");
}

// Nor does --diff need a folder that takes a new file.
TEST(AllFix, DiffInAFolderThatTakesNoNewFile) {
  if (OnWindowsLeg()) GTEST_SKIP() << "permission bits are the native leg's";
  TempDir dir;
  RunResult result;
  if (!RunInFolderItMayNotWrite(dir, {"--diff", "--no-reports", "ro"}, &result)) GTEST_SKIP() << WhyNotAsNobody();
  EXPECT_EQ(result.console, DiffHeader("ro/a.txt") + "@@ -1,2 +1 @@\n-\r\n #a\r\n");
  EXPECT_EQ(WithoutCr(result.errors),
            "ro/a.txt: note: --fix will not write it: its folder cannot take a new file: permission denied [SC-NOT-MENDED]\n"
            "ro/a.txt:2:1: error: コマンドの前の行に空白行が存在しています [SC2]\n" +
                SummaryLine(1, 1, 1, 0));
  EXPECT_EQ(result.status, 1);
}

// Killed at any moment of a mend, every script is its old bytes or its
// mended bytes, never a mix.
TEST(AllFix, KilledDuringAMendEachScriptIsOldOrMended) {
  if (OnWindowsLeg()) GTEST_SKIP() << "native leg only";
  TempDir dir;
  std::vector<std::pair<std::string, std::string>> scripts;  // path, mended bytes
  for (int i = 0; i < 80; ++i) {
    std::string before, after;
    for (int line = 0; line < 3000; ++line) {
      std::string text = "\x82\xa0 " + std::to_string(i * 7919 + line) + "\r\n";
      if (line % 97 == i % 97) {
        before += "\r\n\x81\x94" "bg\r\n";
        after += "#bg\r\n";
      }
      before += text;
      after += text;
    }
    std::string name = "game/s" + std::to_string(i) + ".txt";
    MakeFiles(dir, {{name, before}});
    scripts.emplace_back(name, after);
  }
  std::map<std::string, std::string> old;
  for (const auto& [name, after] : scripts) old[name] = ReadBytes(dir / name);
  auto start = [&] {
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_RDWR);
      if (null < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
      dup2(null, 1);
      dup2(null, 2);
      execl(SCENCHECK_ALL_EXE, "scencheck-all", "--fix", "-j4", "game", static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  };
  auto reset = [&] {
    for (const auto& [name, bytes] : old) WriteBytes(dir / name, bytes);
  };
  // How long a whole mend takes, so that the kills fall inside one.
  auto begun = std::chrono::steady_clock::now();
  pid_t whole = start();
  ASSERT_GT(whole, 0);
  int status = 0;
  ASSERT_EQ(waitpid(whole, &status, 0), whole);
  auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begun);
  std::mt19937 rng(11);
  int mixed_rounds = 0;  // rounds that ended with some scripts mended and some not
  for (int round = 0; round < 10; ++round) {
    reset();
    pid_t pid = start();
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % (span.count() + 1)));
    kill(pid, SIGKILL);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    int mended = 0;
    for (const auto& [name, after] : scripts) {
      std::string now = ReadBytes(dir / name);
      ASSERT_TRUE(now == old[name] || now == after) << name << " after round " << round;
      mended += now == after;
    }
    mixed_rounds += mended > 0 && mended < static_cast<int>(scripts.size());
  }
  EXPECT_GT(mixed_rounds, 0) << "no kill fell inside a mend";
  // A kill leaves its new file behind; a normal end leaves none.
  for (const std::string& name : Entries(dir / "game")) {
    if (name.rfind("~scencheck-mend-", 0) == 0) std::filesystem::remove(dir / ("game/" + name));
  }
  RunResult result = RunScencheckAll(dir.path(), {"--fix", "game"});
  EXPECT_EQ(result.status, 0);
  for (const auto& [name, after] : scripts) {
    EXPECT_TRUE(ReadBytes(dir / name) == after) << name;
  }
  for (const std::string& name : Entries(dir / "game")) {
    EXPECT_EQ(name.find("~scencheck-mend-"), std::string::npos) << name;
  }
}

}  // namespace
