// The cases that take tens of seconds, run apart under the CTest label
// slow: a script of a gibibyte, and a folder of 100,000 scripts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "expected_texts.h"
#include "run_tool.h"
#include "test_util.h"

namespace {

using namespace std::string_literals;

// A script of about 1 GiB that is one line without a line end: zero bytes,
// held sparse so that the disk is spared, then a command. The line is read
// in pieces, each echoed up to its first zero, and memory stays flat.
TEST(SlowHostileBytes, OneGibibyteLineWithoutLineEnd) {
  constexpr long kPieces = (1L << 30) / 1022;  // 1050628 pieces of 1022 bytes
  TempDir dir;
  {
    int fd = open((dir / "huge.txt").c_str(), O_WRONLY | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kPieces * 1022), 0);
    ASSERT_EQ(pwrite(fd, "#end", 4, kPieces * 1022), 4);
    ASSERT_EQ(close(fd), 0);
  }
  WriteBytes(dir / "small.txt", "#end");
  RunResult small = RunScencheck(dir.path(), {"small.txt"});

  RunResult result = RunScencheck(dir.path(), {"huge.txt"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.console, EchoLines({"huge.txt"}) + "huge.txt\n" + std::string(kPieces, '\n') + "#end\n");
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(ReadBytes(dir / "huge_check.txt"),
            ReportBytes("huge.txt：チェックします\n" + kBlankError + std::to_string(kPieces + 1) +
                        "行目：#end\n" + kErrorVerdict));
  // Flat: a GiB of script costs no more memory than four bytes do, give or
  // take a few pages. Under the sanitizer the fake stacks that catch a use
  // after return fill as the calls go on (5 MiB here), up to their own size.
  RecordProperty("peak_rss_kib", std::to_string(result.peak_rss_kib));
  RecordProperty("small_peak_rss_kib", std::to_string(small.peak_rss_kib));
  if (UnderAddressSanitizer()) return;
  EXPECT_LT(result.peak_rss_kib, small.peak_rss_kib + 4096)
      << "peak " << result.peak_rss_kib << " KiB, small script " << small.peak_rss_kib << " KiB";
}

// 100,000 scripts in one folder: the output streams in order and memory
// stays with the folder's names.
TEST(SlowAllEndToEnd, HundredThousandScriptsInOneFolder) {
  if (UnderAddressSanitizer()) GTEST_SKIP() << "under the sanitizers each of the 100,000 starts costs too much";
  TempDir dir;
  MakeDirectory(dir / "g");
  const int count = 100000;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "g/s%06d.txt", i);
    WriteBytes(dir / name, i % 1000 == 7 ? "\r\n#a\r\n" : "#a\r\n");
  }
  std::string expected;
  for (int i = 7; i < count; i += 1000) {
    char line[80];
    std::snprintf(line, sizeof line, "g/s%06d.txt:2:1: error: ", i);
    expected += line + "コマンドの前の行に空白行が存在しています [SC2]\n"s;
  }
  expected += SummaryLine(count, count / 1000, count / 1000, 0);
  // With reports and without them.
  for (bool reports : {true, false}) {
    RunResult result = RunScencheckAll(dir.path(), reports ? std::vector<std::string>{"g"}
                                                           : std::vector<std::string>{"--no-reports", "g"});
    EXPECT_EQ(result.status, 1) << reports;
    EXPECT_TRUE(result.console == expected) << reports << result.console.substr(0, 500);
    EXPECT_LT(result.peak_rss_kib, 64 * 1024) << reports;
    RecordProperty(reports ? "peak_rss_kib" : "no_reports_peak_rss_kib", std::to_string(result.peak_rss_kib));
  }
}

}  // namespace
