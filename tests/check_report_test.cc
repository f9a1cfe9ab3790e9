#include "check_report.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "platform.h"
#include "run_state.h"
#include "script_model.h"
#include "test_util.h"

namespace {

void PointReportAt(CheckReportFile* report, const std::string& path) {
  report->ReleaseCheckFile();
  ASSERT_LT(path.size(), kPathSize);
  std::memcpy(report->CheckFilePath, path.c_str(), path.size() + 1);
}

// A report made anew in a fresh folder, as a run's start makes it.
class CheckReportTest : public testing::Test {
 protected:
  void SetUp() override {
    PointReportAt(&report_, ReportPath());
    ASSERT_EQ(report_.MakeCheckFile(DeleteResult::kAbsent), 1);
  }
  void TearDown() override { report_.ReleaseCheckFile(); }
  std::string ReportPath() const { return dir_ / "report_check.txt"; }
  std::string Report() const { return PathExists(ReportPath()) ? ReadBytes(ReportPath()) : std::string(); }

  TempDir dir_;
  CheckReportFile report_;
};

// What another handle on the report would get: an exclusive lock, taken
// without waiting. Returns the descriptor that holds it, or -1.
int TakeLock(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    fd = -1;
  }
  return fd;
}

// The file at path holds bytes, or, for nullptr, is not there at all.
void ExpectFile(const std::string& path, const char* bytes) {
  if (bytes == nullptr) {
    EXPECT_FALSE(PathExists(path)) << path << " was made";
  } else {
    EXPECT_EQ(ReadBytes(path), bytes) << path;
  }
}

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
    report_.ReleaseCheckFile();
    ASSERT_EQ(report_.MakeCheckFile(DeleteFilePath(report_.CheckFilePath)), 1);
    std::string label = c.label != nullptr ? Sjis(c.label) : "";
    std::string text = c.text != nullptr ? Sjis(c.text) : "";
    EXPECT_EQ(report_.WriteCheck(c.label != nullptr ? label.c_str() : nullptr,
                         c.text != nullptr ? text.c_str() : nullptr),
              1);
    EXPECT_EQ(Report(), ReportBytes(c.report)) << c.report;
  }
  EXPECT_EQ(report_.WriteErrorFlag, 0);
}

TEST_F(CheckReportTest, LoneCrIsWrittenAsItIs) {
  report_.WriteCheck("x", "a\rb\r");
  EXPECT_EQ(Report(), "x\x81\x46" "a\rb\r\r\n");
}

TEST_F(CheckReportTest, EntriesAreAppended) {
  report_.WriteCheck("A", nullptr);
  report_.WriteCheck("B", "t");
  report_.WriteCheck("C", "u");
  EXPECT_EQ(Report(), ReportBytes("AB：t\nC：u\n"));
}

TEST_F(CheckReportTest, LongEntryIsWrittenWhole) {
  // Line feeds at every position of the writer's buffer.
  std::string label;
  for (int i = 0; i < 3000; ++i) label += (i % 7 == 0) ? "\n" : "abc";
  ASSERT_EQ(report_.WriteCheck(label.c_str(), "t"), 1);
  EXPECT_EQ(Report(), WithCrLf(label) + "\x81\x46t\r\n");
}

// What stands at the report's path when the run starts, what the delete
// said of it, and what the run may then do. The report's name is r_check.txt.
struct StartCase {
  const char* name;
  // Puts things in dir; returns a descriptor to close afterwards, or -1.
  std::function<int(const TempDir& dir)> setup;
  DeleteResult deleted;
  bool made;            // the run gets its report, and the entry goes in
  const char* watched;  // a file that must hold watched_bytes afterwards
  const char* watched_bytes;  // nullptr: the file must not exist
};

int Old(const TempDir& dir) {
  WriteBytes(dir / "r_check.txt", "old\r\n");
  return -1;
}

const StartCase kStartCases[] = {
    {"nothing_there", [](const TempDir&) { return -1; }, DeleteResult::kAbsent, true,
     "r_check.txt", "L\x81\x46T\r\n"},
    // The delete went through, yet a file stands there: another run's.
    {"made_by_another_run", Old, DeleteResult::kDeleted, false, "r_check.txt", "old\r\n"},
    {"made_by_another_run_when_none_was_there", Old, DeleteResult::kAbsent, false, "r_check.txt",
     "old\r\n"},
    {"undeletable_writable_file_is_emptied", Old, DeleteResult::kRefused, true, "r_check.txt",
     "L\x81\x46T\r\n"},
    {"undeletable_file_with_a_second_name",
     [](const TempDir& dir) {
       Old(dir);
       EXPECT_EQ(link((dir / "r_check.txt").c_str(), (dir / "other").c_str()), 0);
       return -1;
     },
     DeleteResult::kRefused, false, "other", "old\r\n"},
    {"read_only_file",
     [](const TempDir& dir) {
       Old(dir);
       EXPECT_EQ(chmod((dir / "r_check.txt").c_str(), 0444), 0);
       return -1;
     },
     DeleteResult::kRefused, false, "r_check.txt", "old\r\n"},
    {"link_to_a_file",
     [](const TempDir& dir) {
       WriteBytes(dir / "target", "theirs\r\n");
       EXPECT_EQ(symlink("target", (dir / "r_check.txt").c_str()), 0);
       return -1;
     },
     DeleteResult::kRefused, false, "target", "theirs\r\n"},
    {"dangling_link",
     [](const TempDir& dir) {
       EXPECT_EQ(symlink("target", (dir / "r_check.txt").c_str()), 0);
       return -1;
     },
     DeleteResult::kRefused, false, "target", nullptr},
    {"fifo_without_reader",
     [](const TempDir& dir) {
       EXPECT_EQ(mkfifo((dir / "r_check.txt").c_str(), 0666), 0);
       return -1;
     },
     DeleteResult::kRefused, false, "", nullptr},
    // With a reader the FIFO's open goes through; what it is stops the rest.
    {"fifo_with_reader",
     [](const TempDir& dir) {
       EXPECT_EQ(mkfifo((dir / "r_check.txt").c_str(), 0666), 0);
       return open((dir / "r_check.txt").c_str(), O_RDONLY | O_NONBLOCK);
     },
     DeleteResult::kRefused, false, "", nullptr},
    {"directory",
     [](const TempDir& dir) {
       MakeDirectory(dir / "r_check.txt");
       return -1;
     },
     DeleteResult::kRefused, false, "", nullptr},
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartTest : public testing::TestWithParam<StartCase> {
 protected:
  void TearDown() override { report_.ReleaseCheckFile(); }
  CheckReportFile report_;
};

TEST_P(StartTest, MakesTheReportOnlyWhereItMay) {
  const StartCase& c = GetParam();
  TempDir dir;
  int keep_open = c.setup(dir);
  PointReportAt(&report_, dir / "r_check.txt");
  report_.WriteErrorFlag = 0;

  EXPECT_EQ(report_.MakeCheckFile(c.deleted), c.made ? 1 : 0);
  EXPECT_EQ(report_.WriteCheck("L", "T"), c.made ? 1 : 0);
  EXPECT_EQ(report_.WriteErrorFlag, c.made ? 0 : 1);
  if (*c.watched != '\0') ExpectFile(dir / c.watched, c.watched_bytes);
  if (keep_open >= 0) {
    char byte;
    EXPECT_LE(read(keep_open, &byte, 1), 0) << "a byte reached the FIFO";
    close(keep_open);
  }
}

INSTANTIATE_TEST_SUITE_P(AtThePath, StartTest, testing::ValuesIn(kStartCases),
                         [](const testing::TestParamInfo<StartCase>& p) { return p.param.name; });

TEST_F(CheckReportTest, LockIsHeldForTheWholeRun) {
  EXPECT_EQ(TakeLock(ReportPath()), -1) << "the run's lock was not held";
  report_.ReleaseCheckFile();
  int other = TakeLock(ReportPath());
  EXPECT_GE(other, 0) << "the lock outlived the run";
  if (other >= 0) close(other);
}

TEST_F(CheckReportTest, LockedOldReportIsNeitherEmptiedNorWritten) {
  // Another run holds the old report that this run cannot delete.
  report_.ReleaseCheckFile();
  WriteBytes(ReportPath(), "theirs\r\n");
  int other = TakeLock(ReportPath());
  ASSERT_GE(other, 0);
  EXPECT_EQ(report_.MakeCheckFile(DeleteResult::kRefused), 0);
  EXPECT_EQ(report_.WriteCheck("L", "T"), 0);
  EXPECT_EQ(Report(), "theirs\r\n");
  close(other);
}

// What happens to the report's path part way through a run. The report is
// d/r_check.txt; after the change, no later entry may go anywhere.
struct SwapCase {
  const char* name;
  std::function<void(const TempDir& dir)> swap;
  const char* watched;        // a file that must hold watched_bytes afterwards
  const char* watched_bytes;  // nullptr: the file must not exist
};

const SwapCase kSwapCases[] = {
    {"replaced_by_a_file",
     [](const TempDir& dir) {
       WriteBytes(dir / "new", "new\r\n");
       EXPECT_EQ(rename((dir / "new").c_str(), (dir / "d/r_check.txt").c_str()), 0);
     },
     "d/r_check.txt", "new\r\n"},
    {"replaced_by_a_link",
     [](const TempDir& dir) {
       WriteBytes(dir / "target", "theirs\r\n");
       EXPECT_EQ(symlink("../target", (dir / "link").c_str()), 0);
       EXPECT_EQ(rename((dir / "link").c_str(), (dir / "d/r_check.txt").c_str()), 0);
     },
     "target", "theirs\r\n"},
    {"deleted",
     [](const TempDir& dir) { EXPECT_EQ(unlink((dir / "d/r_check.txt").c_str()), 0); },
     "d/r_check.txt", nullptr},
    {"folder_replaced",
     [](const TempDir& dir) {
       EXPECT_EQ(rename((dir / "d").c_str(), (dir / "d.old").c_str()), 0);
       MakeDirectory(dir / "d");
     },
     "d/r_check.txt", nullptr},
    // Not even root writes a report made read-only meanwhile.
    {"made_read_only",
     [](const TempDir& dir) { EXPECT_EQ(chmod((dir / "d/r_check.txt").c_str(), 0444), 0); },
     "d/r_check.txt", "A\x81\x46t\r\n"},
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

class SwapTest : public testing::TestWithParam<SwapCase> {
 protected:
  void TearDown() override { report_.ReleaseCheckFile(); }
  CheckReportFile report_;
};

TEST_P(SwapTest, LaterEntriesGoNowhere) {
  const SwapCase& c = GetParam();
  TempDir dir;
  MakeDirectory(dir / "d");
  PointReportAt(&report_, dir / "d/r_check.txt");
  report_.WriteErrorFlag = 0;
  ASSERT_EQ(report_.MakeCheckFile(DeleteResult::kAbsent), 1);
  ASSERT_EQ(report_.WriteCheck("A", "t"), 1);

  c.swap(dir);

  EXPECT_EQ(report_.WriteCheck("B", "u"), 0);
  EXPECT_EQ(report_.WriteErrorFlag, 1);
  ExpectFile(dir / c.watched, c.watched_bytes);
}

INSTANTIATE_TEST_SUITE_P(MidRun, SwapTest, testing::ValuesIn(kSwapCases),
                         [](const testing::TestParamInfo<SwapCase>& p) { return p.param.name; });

}  // namespace
