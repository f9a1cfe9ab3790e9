// Runs the built scencheck in a fresh folder and compares the report, the
// console and the exit status byte for byte. Expected texts are written in
// UTF-8 here and turned into CP932 by iconv.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "expected_texts.h"
#include "run_tool.h"
#include "script_model.h"
#include "test_util.h"

namespace {

using namespace std::string_literals;

// Every name, argument and text below is UTF-8 and reaches the tool in CP932.
// A case is built up from its name: what lies in its folder before the run,
// the arguments, and what the run must leave.
struct E2eCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;  // made before the run
  std::vector<std::string> dirs;                           // made before the run
  std::vector<std::string> args;
  std::string report_name;  // the report expected afterwards, or ""
  std::string report;       // its text, LF standing for CR LF
  std::string console;      // what follows the echo of the arguments
  int status = 0;
  // Why the case cannot hold on the Windows leg, where it is then skipped.
  std::string not_on_windows;

  E2eCase& File(const std::string& file, const std::string& text) {
    files.emplace_back(file, text);
    return *this;
  }
  E2eCase& Dir(const std::string& dir) {
    dirs.push_back(dir);
    return *this;
  }
  E2eCase& Args(const std::vector<std::string>& list) {
    args = list;
    return *this;
  }
  E2eCase& Report(const std::string& file, const std::string& text) {
    report_name = file;
    report = text;
    return *this;
  }
  E2eCase& Console(const std::string& text) {
    console = text;
    return *this;
  }
  E2eCase& Status(int code) {
    status = code;
    return *this;
  }
  E2eCase& NotOnWindows(const std::string& why) {
    not_on_windows = why;
    return *this;
  }
};

E2eCase Case(const std::string& name) {
  E2eCase c;
  c.name = name;
  return c;
}

const std::string kTypicalScript =
    "// 第一話 冒頭\r\n"
    "#bg 01\r\n"
    "「おはよう」\r\n"
    "/ 台詞\r\n"
    "「今日もいい天気だね」\r\n"
    "#se bird\r\n"
    "「そうだね」\r\n"
    "\r\n"
    "「行こうか」\r\n"
    "   \r\n"
    "「うん」\r\n"
    "\r\n"
    "#bg 02\r\n";

const std::string kLongDir(200, 'd');
// Scripts in it whose reports' paths are 259 and 260 bytes long.
const std::string kStem259 = kLongDir + "/" + std::string(48, 'e');
const std::string kStem260 = kLongDir + "/" + std::string(49, 'e');

std::vector<E2eCase> Cases() {
  return {
      Case("typical_run")
          .File("ev01.txt", kTypicalScript)
          .Args({"ev01.txt"})
          .Report("ev01_check.txt", "ev01.txt：チェックします\n" + kBlankError + "13行目：#bg 02\n\n" + kErrorVerdict)
          .Console("ev01.txt\n"
              "// 第一話 冒頭\n\n#bg 01\n\n「おはよう」\n\n/ 台詞\n\n「今日もいい天気だね」\n\n"
              "#se bird\n\n「そうだね」\n\n\n\n「行こうか」\n\n   \n\n「うん」\n\n\n\n#bg 02\n\n"),
      Case("clean_script_replaces_old_report")
          .File("clean.txt", "#bg 01\r\n「はい」\r\n")
          .File("clean_check.txt", "old entries\r\n")
          .Args({"clean.txt"})
          .Report("clean_check.txt", "clean.txt：チェックします\n" + kOkVerdict)
          .Console("clean.txt\n#bg 01\n\n「はい」\n\n"),
      Case("four_faults")
          .File("f.txt", "／ 全角コメント\r\n＃bg 01\r\n  #bg 02\r\n\r\n#bg 03\r\n")
          .Args({"f.txt"})
          .Report("f_check.txt", "f.txt：チェックします\n" + kFullWidthComment + "1行目：／ 全角コメント\n\n" +
              kFullWidthCommand + "2行目：＃bg 01\n\n" + kNotAtStart + "3行目：  #bg 02\n\n" +
              kBlankError + "5行目：#bg 03\n\n" + kErrorVerdict)
          .Console("f.txt\n"
              "／ 全角コメント\n\n＃bg 01\n\n  #bg 02\n\n\n\n#bg 03\n\n"),
      Case("empty_script")
          .File("e.txt", "")
          .Args({"e.txt"})
          .Report("e_check.txt", "e.txt：チェックします\n" + kOkVerdict)
          .Console("e.txt\n"),
      Case("missing_script_deletes_old_report")
          .File("none_check.txt", "old\r\n")
          .Args({"none.txt"})
          .Report("none_check.txt", "none.txt：チェックします\n")
          .Console("none.txt\n" + kOpenFailed)
          .Status(1),
      Case("directory_as_script")
          .Dir("scen.txt")
          .Args({"scen.txt"})
          .Report("scen_check.txt", "scen.txt：チェックします\n")
          .Console("scen.txt\n" + kOpenFailed)
          .Status(1),
      Case("no_argument")
          .Console(""),
      Case("three_arguments")
          .File("a.txt", "x\r\n")
          .Args({"a.txt", "b.txt", "%s%n"})
          .Report("a_check.txt", "a.txt：チェックします\n" + kOkVerdict)
          .Console("a.txt\nx\n\n"),
      // A quoted space stays in its argument and a wildcard is not expanded:
      // the arguments reach the tool as they were given.
      Case("arguments_as_given")
          .File("第 1 話.txt", "#a\r\n")
          .Args({"第 1 話.txt", "*.txt"})
          .Report("第 1 話_check.txt", "第 1 話.txt：チェックします\n" + kOkVerdict)
          .Console("第 1 話.txt\n#a\n\n"),
      Case("empty_argument")
          .Args({""})
          .Report("_check.txt", "：チェックします\n")
          .Console("\n" + kOpenFailed)
          .Status(1),
      Case("report_path_of_259_bytes")
          .File(kStem259 + ".txt", "x\r\n")
          .Dir(kLongDir)
          .Args({kStem259 + ".txt"})
          .Report(kStem259 + "_check.txt", kStem259 + ".txt：チェックします\n" + kOkVerdict)
          .Console(kStem259 + ".txt\nx\n\n")
          .NotOnWindows("Windows limits the whole path, not only the argument, to 259 "
                        "characters; in the test's temporary folder these paths are longer"),
      Case("report_path_too_long")
          .File(kStem260 + ".txt", "x\r\n")
          .Dir(kLongDir)
          .Args({kStem260 + ".txt"})
          .Console("ERROR:CheckFilePath\n")
          .Status(1),
      Case("text_form")
          .File("t.txt", "／x\ry\r\n／a\0b\r\n\r\n／last\x1a#after\r\n"s)
          .Args({"t.txt"})
          .Report("t_check.txt", "t.txt：チェックします\n" + kFullWidthComment + "1行目：／x\ry\n\n" + kFullWidthComment +
              "2行目：／a\n" + kFullWidthComment + "4行目：／last\n" + kErrorVerdict)
          .Console("t.txt\n／x\ry\n\n／a\n\n\n／last\n"),
      // Only the reader joins CR LF: a CR before it stays in the line.
      Case("cr_before_line_end")
          .File("c.txt", "／a\r\r\n#b\r\n")
          .Args({"c.txt"})
          .Report("c_check.txt", "c.txt：チェックします\n" + kFullWidthComment + "1行目：／a\r\n\n" + kErrorVerdict)
          .Console("c.txt\n／a\r\n\n#b\n\n"),
      Case("last_line_without_line_end")
          .File("n.txt", "#a\r\n\r\n#b")
          .Args({"n.txt"})
          .Report("n_check.txt", "n.txt：チェックします\n" + kBlankError + "3行目：#b\n" + kErrorVerdict)
          .Console("n.txt\n#a\n\n\n\n#b\n"),
      Case("line_in_pieces")
          .File("p.txt", std::string(2500, 'x') + "\r\n#b\r\n")
          .Args({"p.txt"})
          .Report("p_check.txt", "p.txt：チェックします\n" + kOkVerdict)
          .Console("p.txt\n" + std::string(1022, 'x') + "\n" +
              std::string(1022, 'x') + "\n" + std::string(456, 'x') + "\n\n#b\n\n"),
      // A line of exactly 1022 bytes fills a piece, and its line end comes
      // as a piece of its own: a blank line.
      Case("line_filling_a_piece")
          .File("q.txt", std::string(1022, 'x') + "\r\n#b\r\n")
          .Args({"q.txt"})
          .Report("q_check.txt", "q.txt：チェックします\n" + kBlankError + "3行目：#b\n\n" + kErrorVerdict)
          .Console("q.txt\n" + std::string(1022, 'x') + "\n\n\n#b\n\n"),
      Case("shift_jis_names")
          .File("表ソ.d/ソ表.txt", "#a\r\n")
          .Dir("表ソ.d")
          .Args({"表ソ.d/ソ表.txt"})
          .Report("表ソ.d/ソ表_check.txt", "表ソ.d/ソ表.txt：チェックします\n" + kOkVerdict)
          .Console("表ソ.d/ソ表.txt\n#a\n\n"),
      // On Windows the backslash is a separator: the report goes into the
      // folder, and the dot in the folder's name is not the extension's.
      Case("backslash_separates_folders")
          .File("scen.v1\\ev01.txt", "\r\n#a\r\n")
          .Args({"scen.v1\\ev01.txt"})
          .Report("scen.v1\\ev01_check.txt", "scen.v1\\ev01.txt：チェックします\n" + kBlankError + "2行目：#a\n\n" + kErrorVerdict)
          .Console("scen.v1\\ev01.txt\n\n\n#a\n\n"),
  };
}

void PrintTo(const E2eCase& c, std::ostream* os) { *os << c.name; }

// The entry in the case's folder that a host path inside it lies under.
std::string TopEntry(const std::string& host_name) {
  return host_name.substr(0, host_name.find('/'));
}

class EndToEndTest : public testing::TestWithParam<E2eCase> {};

TEST_P(EndToEndTest, ReportConsoleAndStatus) {
  const E2eCase& c = GetParam();
  if (OnWindowsLeg() && !c.not_on_windows.empty()) GTEST_SKIP() << c.not_on_windows;
  TempDir dir;
  std::set<std::string> expected_entries;
  for (const std::string& d : c.dirs) {
    MakeDirectory(dir / HostName(d));
    expected_entries.insert(TopEntry(HostName(d)));
  }
  for (const auto& [name, text] : c.files) {
    std::string host_name = HostName(name);
    // Under Wine a backslash in the name stands for a folder of its own.
    std::filesystem::create_directories(std::filesystem::path(dir / host_name).parent_path());
    WriteBytes(dir / host_name, Sjis(text));
    expected_entries.insert(TopEntry(host_name));
  }
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(ToolArgument(a));

  RunResult result = RunScencheck(dir.path(), args);

  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.console, ConsoleBytes(EchoLines(c.args) + c.console));
  EXPECT_EQ(result.errors, "");
  if (!c.report_name.empty()) {
    EXPECT_EQ(ReadBytes(dir / HostName(c.report_name)), ReportBytes(c.report));
    expected_entries.insert(TopEntry(HostName(c.report_name)));
  }
  // Nothing else was made, and nothing else removed.
  EXPECT_EQ(Entries(dir.path()), expected_entries);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndToEndTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<E2eCase>& p) { return p.param.name; });

TEST(EndToEnd, DirectoryAtReportPathLosesEntriesAndSaysSo) {
  TempDir dir;
  WriteBytes(dir / "ev01.txt", "#a\r\n");
  MakeDirectory(dir / "ev01_check.txt");
  RunResult result = RunScencheck(dir.path(), {"ev01.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.console, ConsoleBytes(EchoLines({"ev01.txt"}) + "ev01.txt\n#a\n\n"
                                         "ERROR:WriteCheck()\n"));
  EXPECT_TRUE(IsDirectory(dir / "ev01_check.txt"));
  EXPECT_TRUE(Entries(dir / "ev01_check.txt").empty());
}

TEST(EndToEnd, DirectoryAtReportPathWithMissingScript) {
  TempDir dir;
  MakeDirectory(dir / "ev01_check.txt");
  RunResult result = RunScencheck(dir.path(), {"ev01.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.console, ConsoleBytes(EchoLines({"ev01.txt"}) + "ev01.txt\n" +
                                         kOpenFailed + "ERROR:WriteCheck()\n"));
}

// As after a drag and drop: the script named by its full path, the tool
// started elsewhere. The report goes beside the script.
TEST(EndToEnd, FullPathPutsTheReportBesideTheScript) {
  TempDir dir;
  TempDir start_dir;
  WriteBytes(dir / "ev01.txt", "#a\r\n");
  std::string path = ToolPath(dir / "ev01.txt");
  RunResult result = RunScencheck(start_dir.path(), {path});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console,
            ConsoleBytes(EchoLines({path}) + path + "\n#a\n\n"));
  EXPECT_EQ(ReadBytes(dir / "ev01_check.txt"),
            ReportBytes(path + "：チェックします\n" + kOkVerdict));
  EXPECT_TRUE(Entries(start_dir.path()).empty());
}

// Not even root writes a read-only report (on Windows, one with the
// read-only attribute): its old content stays and every entry is lost.
TEST(EndToEnd, ReadOnlyReportIsNotDeleted) {
  TempDir dir;
  WriteBytes(dir / "ev01.txt", "#a\r\n");
  WriteBytes(dir / "ev01_check.txt", "old\r\n");
  ASSERT_EQ(chmod((dir / "ev01_check.txt").c_str(), 0444), 0);
  RunResult result = RunScencheck(dir.path(), {"ev01.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.console, ConsoleBytes(EchoLines({"ev01.txt"}) + "ev01.txt\n#a\n\n"
                                         "ERROR:WriteCheck()\n"));
  EXPECT_EQ(ReadBytes(dir / "ev01_check.txt"), "old\r\n");
}

// Two runs whose reports are one file, s_check.txt, made to overlap for
// certain: run A, on the FIFO s.txt, has made its report and waits; run B
// checks s.ks from start to end; then A goes on. Whichever ends with status
// 0 has a report of exactly its own entries; the other loses all it writes.
const std::string kScriptA = "\r\n#a\r\n";
const std::string kScriptB = "\r\n#b\r\n";
const std::string kConsoleA = EchoLines({"s.txt"}) + "s.txt\n\n\n#a\n\n";
const std::string kConsoleB = EchoLines({"s.ks"}) + "s.ks\n\n\n#b\n\n";

std::string ReportOf(const std::string& script, const std::string& command) {
  return ReportBytes(script + "：チェックします\n" + kBlankError + "2行目：" + command + "\n\n" +
                     kErrorVerdict);
}

TEST(EndToEnd, OverlappingRunsLeaveTheReportOfOne) {
  if (OnWindowsLeg()) {
    GTEST_SKIP() << "Wine keeps a file deleted while open until its last handle goes and "
                    "reports no pending delete, so run A cannot tell that B took its report";
  }
  TempDir dir;
  WriteBytes(dir / "s.ks", kScriptB);
  WaitingRun a(dir.path(), "s.txt");
  ASSERT_TRUE(a.WaitForStart(dir / "s_check.txt", ReportBytes("s.txt：チェックします\n")));

  RunResult b = RunScencheck(dir.path(), {"s.ks"});
  RunResult a_result = a.Feed(kScriptA);

  // B deleted A's report and made its own; A's later entries find another
  // file at the path.
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(b.console, ConsoleBytes(kConsoleB));
  EXPECT_EQ(a_result.status, 1);
  EXPECT_EQ(a_result.console, ConsoleBytes(kConsoleA + "ERROR:WriteCheck()\n"));
  EXPECT_EQ(ReadBytes(dir / "s_check.txt"), ReportOf("s.ks", "#b"));
}

// The same overlap when neither run can delete the old report: natively a
// folder the runs (as user 65534) may not write, on Windows another program
// that holds the report without sharing its deletion. Both runs then open
// the old file; the lock lets only the first empty and write it.
TEST(EndToEnd, OverlappingRunsOnAnUndeletableReportMeetAtTheLock) {
  TempDir dir;
  WriteBytes(dir / "s.ks", kScriptB);
  WriteBytes(dir / "s_check.txt", "old\r\n");
  RunOptions runs;
  RunOptions holding;
  holding.stdin_pipe = true;
  holding.windows_program = "hold_file.exe";
  std::unique_ptr<ToolRun> holder;
  if (OnWindowsLeg()) {
    holder = std::make_unique<ToolRun>(dir.path(), std::vector<std::string>{"s_check.txt"}, holding);
    ASSERT_TRUE(WaitUntil([&] { return holder->ConsoleSoFar().find("held") != std::string::npos; }));
  } else {
    runs.wrapper = AsNobody();
    if (runs.wrapper.empty()) GTEST_SKIP() << WhyNotAsNobody();
    runs.tool_dir = NobodysToolDir();
    ASSERT_EQ(chown((dir / "s_check.txt").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  }
  WaitingRun a(dir.path(), "s.txt", runs);
  ASSERT_TRUE(a.WaitForStart(dir / "s_check.txt", ReportBytes("s.txt：チェックします\n")));

  RunResult b = RunScencheck(dir.path(), {"s.ks"}, runs);
  EXPECT_EQ(ReadBytes(dir / "s_check.txt"), ReportBytes("s.txt：チェックします\n"))
      << "B emptied or wrote A's report";
  RunResult a_result = a.Feed(kScriptA);
  if (holder) {
    holder->CloseStdin();
    EXPECT_EQ(holder->Finish().status, 0);
  }

  EXPECT_EQ(b.status, 1);
  EXPECT_EQ(b.console, ConsoleBytes(kConsoleB + "ERROR:WriteCheck()\n"));
  EXPECT_EQ(a_result.status, 0);
  EXPECT_EQ(a_result.console, ConsoleBytes(kConsoleA));
  EXPECT_EQ(ReadBytes(dir / "s_check.txt"), ReportOf("s.txt", "#a"));
}

// While run A waits, its report is swapped for another file or for a link:
// no later entry of A's goes into what now stands at the path.
TEST(EndToEnd, ReportSwappedWhileARunWaits) {
  for (bool to_link : {false, true}) {
    SCOPED_TRACE(to_link ? "swapped for a link" : "swapped for a file");
    TempDir dir;
    WriteBytes(dir / "target", "theirs\r\n");
    WaitingRun a(dir.path(), "s.txt");
    ASSERT_TRUE(a.WaitForStart(dir / "s_check.txt", ReportBytes("s.txt：チェックします\n")));
    if (to_link) {
      ASSERT_EQ(symlink("target", (dir / "new").c_str()), 0);
    } else {
      WriteBytes(dir / "new", "new\r\n");
    }
    ASSERT_EQ(rename((dir / "new").c_str(), (dir / "s_check.txt").c_str()), 0);

    RunResult result = a.Feed(kScriptA);

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.console, ConsoleBytes(kConsoleA + "ERROR:WriteCheck()\n"));
    EXPECT_EQ(ReadBytes(dir / "target"), "theirs\r\n");
    if (!to_link) {
      EXPECT_EQ(ReadBytes(dir / "s_check.txt"), "new\r\n");
    }
  }
}

// `scencheck s.txt >> s.txt`: the echo would feed the script its own lines.
// Nothing is printed, the script stays, the report is whole, the status 1.
TEST(EndToEnd, OutputAppendedToTheScriptLeavesTheScriptAlone) {
  if (OnWindowsLeg()) {
    GTEST_SKIP() << "Wine gives no volume serial number for a standard handle it got from "
                    "the host, so the two files cannot be told to be one";
  }
  TempDir dir;
  WriteBytes(dir / "s.txt", kScriptA);
  RunOptions options;
  options.out = Stdout::kAppendToFile;
  options.out_file = "s.txt";
  RunResult result = RunScencheck(dir.path(), {"s.txt"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ReadBytes(dir / "s.txt"), kScriptA);
  EXPECT_EQ(ReadBytes(dir / "s_check.txt"), ReportOf("s.txt", "#a"));
  EXPECT_EQ(result.errors, "");
}

TEST(EndToEnd, TwoRunsInARowLeaveTheSecondRunsReport) {
  TempDir dir;
  WriteBytes(dir / "ev01.txt", Sjis("\r\n#a\r\n"));
  RunResult first = RunScencheck(dir.path(), {"ev01.txt"});
  std::string expected =
      ReportBytes("ev01.txt：チェックします\n" + kBlankError + "2行目：#a\n\n" + kErrorVerdict);
  EXPECT_EQ(ReadBytes(dir / "ev01_check.txt"), expected);
  WriteBytes(dir / "ev01.txt", "#a\r\n");
  RunResult second = RunScencheck(dir.path(), {"ev01.txt"});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(ReadBytes(dir / "ev01_check.txt"),
            ReportBytes("ev01.txt：チェックします\n" + kOkVerdict));
}

TEST(EndToEnd, EchoOfAScriptOfManyBlocks) {
  // Line ends of both kinds, lone CRs, zero bytes and long lines, over
  // several read blocks: the echo is every line up to its first zero byte.
  std::string script;
  for (int i = 0; script.size() < 3000000; ++i) {
    script += std::string(static_cast<std::size_t>(i * 7919 % 1500), 'a');
    if (i % 13 == 0) script += '\r';
    if (i % 17 == 0) script += "z\0z"s;
    script += i % 3 == 0 ? "\n" : "\r\n";
  }
  TempDir dir;
  WriteBytes(dir / "m.txt", script);
  RunResult result = RunScencheck(dir.path(), {"m.txt"});
  std::string expected =
      EchoLines({"m.txt"}) + "m.txt\n" + ModelEcho(ModelScript(script));
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.console == ConsoleBytes(expected)) << "console differs";
}

TEST(EndToEnd, LostConsoleChangesNothingElse) {
  // Enough lines that the console is written long after the pipe is gone.
  std::string script;
  for (int i = 0; i < 20000; ++i) script += "「台詞」\r\n";
  script += "\r\n#bg\r\n";
  std::string expected = ReportBytes("big.txt：チェックします\n" + kBlankError + "20002行目：#bg\n\n" +
                                     kErrorVerdict);
  for (Stdout mode : {Stdout::kClosedPipe, Stdout::kDevFull}) {
    TempDir dir;
    WriteBytes(dir / "big.txt", Sjis(script));
    RunResult result = RunScencheck(dir.path(), {"big.txt"}, mode);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(ReadBytes(dir / "big_check.txt"), expected);
  }
}

}  // namespace
