// The report's entries end to end, on both legs: many of them, and the
// report changed under a run part way. On Windows an entry is written
// through the run's own locked handle once the report's folder shows that
// the path still names that file; these cases watch that look-up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "expected_texts.h"
#include "run_tool.h"
#include "test_util.h"

namespace {

// 50,000 indented commands, each a fault entry and its line record. Under
// Wine every entry's open and close of the locked report once left a host
// descriptor behind, and entries were lost from about the 20,000th on.
TEST(ReportEntries, HundredThousandAllReachTheReport) {
  constexpr int kLines = 50000;
  std::string script;
  std::string console = EchoLines({"s.txt"}) + "s.txt\n";
  std::string report = "s.txt：チェックします\n";
  for (int line = 1; line <= kLines; ++line) {
    script += " #a\r\n";
    console += " #a\n\n";
    report += kNotAtStart + std::to_string(line) + "行目： #a\n\n";
  }
  TempDir dir;
  WriteBytes(dir / "s.txt", script);
  RunResult result = RunScencheck(dir.path(), {"s.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.console == ConsoleBytes(console))
      << "console ends: " << result.console.substr(result.console.size() - 200);
  EXPECT_TRUE(ReadBytes(dir / "s_check.txt") == ReportBytes(report + kErrorVerdict))
      << "the report differs";
}

// While the run on the FIFO d/s.txt waits, its report d/s_check.txt is
// changed; no later entry may go in. (A file or a link swapped in is a case
// of e2e_test.cc.)
struct ChangeCase {
  const char* name;
  std::function<void(const TempDir& dir)> change;
  const char* kept;  // where the start entry stays alone; nullptr: the report is gone
};

TEST(ReportEntries, ReportChangedWhileARunWaits) {
  const ChangeCase cases[] = {
      {"deleted",
       [](const TempDir& dir) { EXPECT_EQ(unlink((dir / "d/s_check.txt").c_str()), 0); },
       nullptr},
      {"folder_replaced",
       [](const TempDir& dir) {
         EXPECT_EQ(std::rename((dir / "d").c_str(), (dir / "d.old").c_str()), 0);
         MakeDirectory(dir / "d");
       },
       "d.old/s_check.txt"},
      {"made_read_only",
       [](const TempDir& dir) { EXPECT_EQ(chmod((dir / "d/s_check.txt").c_str(), 0444), 0); },
       "d/s_check.txt"},
  };
  const std::string start = ReportBytes("d/s.txt：チェックします\n");
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    MakeDirectory(dir / "d");
    WaitingRun run(dir.path(), "d/s.txt");
    ASSERT_TRUE(run.WaitForStart(dir / "d/s_check.txt", start));
    c.change(dir);

    RunResult result = run.Feed("\r\n#a\r\n");

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.console, ConsoleBytes(EchoLines({"d/s.txt"}) +
                                           "d/s.txt\n\n\n#a\n\nERROR:WriteCheck()\n"));
    if (c.kept != nullptr) {
      EXPECT_EQ(ReadBytes(dir / c.kept), start);
    } else {
      EXPECT_FALSE(PathExists(dir / "d/s_check.txt"));
    }
  }
}

}  // namespace
