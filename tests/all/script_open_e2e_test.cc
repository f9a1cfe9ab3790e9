// What scencheck-all opens as a script, end to end on both legs: only a
// regular file, without waiting, by every open of the run; a script that is
// the run's own output is left out; a lost output ends the run at once.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "run_tool.h"
#include "test_util.h"

#ifndef SCENCHECK_ALL_EXE
#error "SCENCHECK_ALL_EXE names the built scencheck-all"
#endif

namespace {

const std::string kFault = "＃a\r\n";

std::string NotRegular(const std::string& path) { return path + ": error: not checked: not a regular file [SC-NOT-CHECKED]\n"; }

// The run's hook between the walk and the first open of a script: the open
// makes the flag file and waits until the test removes it.
class HeldOpen : public TestHold {
 public:
  explicit HeldOpen(const TempDir& dir) : TestHold(dir, "SCENCHECK_ALL_TEST_HOLD_OPEN", "open-flag") {}
};

struct Swap {
  std::string name;
  void (*put)(const std::string& path);  // what takes a.txt's place
};

// A FIFO no one writes used to hang the open; /dev/null, refused by the
// companion's open, was opened by scencheck's own and reported clean.
const Swap kSwaps[] = {
    {"fifo", [](const std::string& path) { EXPECT_EQ(mkfifo(path.c_str(), 0644), 0); }},
    {"link_to_dev_null", [](const std::string& path) { EXPECT_EQ(symlink("/dev/null", path.c_str()), 0); }},
    {"link_to_dev_zero", [](const std::string& path) { EXPECT_EQ(symlink("/dev/zero", path.c_str()), 0); }},
};

TEST(AllOpen, SwappedInAfterTheWalkIsNotAScript) {
  if (OnWindowsLeg()) GTEST_SKIP() << "FIFOs and device nodes are the native leg's";
  const std::vector<std::vector<std::string>> runs = {{"a.txt"}, {"--fix", "a.txt"}, {"--diff", "a.txt"}};
  for (const Swap& swap : kSwaps) {
    for (const std::vector<std::string>& args : runs) {
      SCOPED_TRACE(swap.name + " " + args[0]);
      TempDir dir;
      MakeFiles(dir, {{"a.txt", Sjis(kFault)}});
      HeldOpen held(dir);
      RunOptions options;
      options.program = "scencheck-all";
      ToolRun run(dir.path(), args, options);
      ASSERT_TRUE(held.WaitUntilHeld());
      ASSERT_EQ(unlink((dir / "a.txt").c_str()), 0);
      swap.put(dir / "a.txt");
      held.LetGo();
      RunResult result = run.Finish();
      EXPECT_EQ(result.status, 2);
      const std::string& lines = args[0] == "--diff" ? result.errors : result.console;
      EXPECT_EQ(lines.rfind(NotRegular("a.txt"), 0), 0u) << lines;
      EXPECT_FALSE(PathExists(dir / "a_check.txt"));
    }
  }
}

// Under Wine a host's nul.txt is the NUL device, and opening aux.txt or
// com1.txt waits for ever; natively they are scripts like any other.
TEST(AllOpen, NamesWindowsOpensAsDevices) {
  TempDir dir;
  MakeFiles(dir, {{"g/a.txt", Sjis(kFault)},
                  {"g/aux.txt", Sjis(kFault)},
                  {"g/Com1.txt", Sjis(kFault)},
                  {"g/nul.txt", Sjis(kFault)},
                  {"g/nul.log", Sjis(kFault)},
                  {"g/prn .txt", Sjis(kFault)}});
  RunResult result = RunScencheckAll(dir.path(), {"g", WalkJoined("g", "lpt1.txt")});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.errors, "");
  if (!OnWindowsLeg()) {
    EXPECT_NE(result.console.find(FullWidthLine("g/nul.txt")), std::string::npos) << result.console;
    return;
  }
  EXPECT_EQ(result.console, NotRegular("g\\Com1.txt") + FullWidthLine("g\\a.txt") + NotRegular("g\\aux.txt") +
                                NotRegular("g\\nul.txt") + NotRegular("g\\prn .txt") +
                                "g\\lpt1.txt: error: not checked: not a regular file or folder [SC-NOT-CHECKED]\n" +
                                SummaryLine(1, 1, 1, 5));
  EXPECT_EQ(Entries(dir / "g"), (std::set<std::string>{"Com1.txt", "a.txt", "a_check.txt", "aux.txt", "nul.log",
                                                       "nul.txt", "prn .txt"}));
}

struct IntoScript {
  std::string name;
  std::vector<std::string> args;
  std::string out_file;  // standard output appends to it
  std::string line;      // on standard error
  std::vector<std::string> reports;  // made beside the scripts
};

// `scencheck-all s.txt >> s.txt` appended the UTF-8 lines to the script;
// `scencheck-all game > game/log.txt` checked the growing log.
TEST(AllOutput, StandardOutputIntoAScriptLeavesItAsItIs) {
  const std::string line = ": not checked: it is the run's standard output\n";
  const IntoScript cases[] = {
      {"named", {"s.txt"}, "s.txt", "scencheck-all: s.txt" + line, {}},
      {"fix", {"--fix", "s.txt"}, "s.txt", "scencheck-all: s.txt" + line, {}},
      {"diff", {"--diff", "s.txt"}, "s.txt",
       "s.txt: error: not checked: it is the run's standard output [SC-NOT-CHECKED]\n" + SummaryLine(0, 0, 0, 1), {}},
      {"in_a_folder", {"game"}, "game/log.txt", "scencheck-all: " + WalkJoined("game", "log.txt") + line,
       {"game/a_check.txt"}},
  };
  for (const IntoScript& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    MakeFiles(dir, {{"s.txt", Sjis(kFault)}, {"game/a.txt", Sjis(kFault)}, {"game/log.txt", Sjis(kFault)}});
    RunOptions options;
    options.out = Stdout::kAppendToFile;
    options.out_file = c.out_file;
    RunResult result = RunScencheckAll(dir.path(), c.args, options);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, c.line);
    EXPECT_EQ(ReadBytes(dir / c.out_file), Sjis(kFault));
    EXPECT_FALSE(PathExists(dir / "s_check.txt"));
    EXPECT_FALSE(PathExists(dir / "game/log_check.txt"));
    for (const std::string& report : c.reports) EXPECT_TRUE(PathExists(dir / report)) << report;
  }
}

// The first line is taken and the reader goes, while the second script, a
// sparse terabyte, is checked: that check used to run to its end.
TEST(AllOutput, ReaderGoneEndsTheChecksInFlight) {
  if (OnWindowsLeg()) GTEST_SKIP() << "Windows tells a pipe's writer that its reader has gone only at a write";
  TempDir dir;
  MakeFiles(dir, {{"g/a.txt", Sjis(kFault)}, {"g/b.txt", ""}, {"g/c.txt", ""}});
  for (const char* name : {"g/b.txt", "g/c.txt"}) ASSERT_EQ(truncate((dir / name).c_str(), 1LL << 40), 0);
  RunOptions options;
  options.out = Stdout::kFirstLine;
  RunResult result = RunScencheckAll(dir.path(), {"--no-reports", "--jobs", "2", "g"}, options);
  EXPECT_EQ(result.console, FullWidthLine("g/a.txt"));
  EXPECT_EQ(result.errors, "scencheck-all: cannot write the output\n");
  EXPECT_EQ(result.status, 2);
}

}  // namespace
