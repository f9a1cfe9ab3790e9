// The report's take-back of an entry that failed part way, on the in-memory
// platform, where an entry's open or its writes fail where asked: no root,
// no small file system, no limit on the process needed.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "check_report.h"
#include "platform_memory.h"

namespace {

constexpr char kPath[] = "r_check.txt";
constexpr char kFirstEntry[] = "A\x81\x46t\r\n";  // A：t

struct TakeBackCase {
  const char* name;
  EntryFailure how;
  std::size_t keep;        // bytes of the failing entry that go in
  std::size_t label_size;  // the failing entry's label; past 4 KiB it takes more than one write
  bool taken_back;         // the report then holds the entries before it alone
};

const TakeBackCase kCases[] = {
    {"open_fails", EntryFailure::kOpen, 0, 10, true},
    {"first_write_fails_at_once", EntryFailure::kWrite, 0, 10, true},
    {"first_write_fails_part_way", EntryFailure::kWrite, 3, 10, true},
    {"second_write_fails", EntryFailure::kWrite, 5000, 10000, true},
    {"last_byte_fails", EntryFailure::kWrite, 10002, 10000, true},
    // Without the take-back the half entry stays; the run knows it lost one.
    {"take_back_fails_too", EntryFailure::kWriteAndTruncate, 5000, 10000, false},
};

class TakeBackTest : public testing::TestWithParam<TakeBackCase> {
 protected:
  void SetUp() override {
    ResetMemoryPlatform();
    std::strcpy(report_.CheckFilePath, kPath);
    ASSERT_EQ(report_.MakeCheckFile(DeleteFilePath(kPath)), 1);
    ASSERT_EQ(report_.WriteCheck("A", "t"), 1);
  }
  void TearDown() override {
    report_.ReleaseCheckFile();
    EXPECT_EQ(OpenMemoryHandles(), 0) << "a handle was left open";
  }
  std::string Report() const {
    const std::string* bytes = MemoryFile(kPath);
    return bytes != nullptr ? *bytes : "(none)";
  }
  CheckReportFile report_;
};

TEST_P(TakeBackTest, FailedEntryGoesInWholeOrNotAtAll) {
  const TakeBackCase& c = GetParam();
  const std::string label(c.label_size, 'L');
  SetMemoryFailingEntry(1, c.how, c.keep);  // the second entry's open

  EXPECT_EQ(report_.WriteCheck(label.c_str(), "text"), 0);
  EXPECT_EQ(report_.WriteErrorFlag, 1);
  const std::string whole = label + "\x81\x46text\r\n";
  if (c.taken_back) {
    EXPECT_EQ(Report(), kFirstEntry);
  } else {
    EXPECT_EQ(Report(), kFirstEntry + whole.substr(0, c.keep));
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, TakeBackTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TakeBackCase>& p) { return p.param.name; });

// An entry taken back leaves the report as it stood: the next goes in after
// the entries before it, and the run still knows it lost one.
TEST_F(TakeBackTest, LaterEntriesFollowWhatStands) {
  SetMemoryFailingEntry(1, EntryFailure::kWrite, 5000);
  EXPECT_EQ(report_.WriteCheck(std::string(10000, 'L').c_str(), "text"), 0);

  EXPECT_EQ(report_.WriteCheck("C", "u"), 1);
  EXPECT_EQ(Report(), std::string(kFirstEntry) + "C\x81\x46u\r\n");
  EXPECT_EQ(report_.WriteErrorFlag, 1);
}

// Why the run's first entry was lost, as the platform said it: its making,
// an entry's open, or a write part way.
struct LossCase {
  const char* name;
  void (*arrange)();
  int error;
};

const LossCase kLossCases[] = {
    {"folder_takes_no_file", [] { SetMemoryFailingCreate(EACCES); }, EACCES},
    {"full_disk_at_the_making", [] { SetMemoryFailingCreate(ENOSPC); }, ENOSPC},
    {"folder_at_its_path", [] { PutMemoryDirectory(kPath); }, kRefusedNotRegular},
    {"entry_open_fails", [] { SetMemoryFailingEntry(0, EntryFailure::kOpen, 0, ENOENT); }, ENOENT},
    {"full_disk_part_way", [] { SetMemoryFailingEntry(0, EntryFailure::kWrite, 3, ENOSPC); }, ENOSPC},
};

class LossTest : public testing::TestWithParam<LossCase> {};

TEST_P(LossTest, KeepsWhyTheFirstEntryWasLost) {
  ResetMemoryPlatform();
  GetParam().arrange();
  CheckReportFile report;
  std::strcpy(report.CheckFilePath, kPath);
  EXPECT_EQ(report.LossError(), 0);
  report.MakeCheckFile(DeleteFilePath(kPath));
  EXPECT_EQ(report.WriteCheck("A", "t"), 0);
  EXPECT_EQ(report.LossError(), GetParam().error);
  // A later loss has a reason of its own, which does not replace the first.
  SetMemoryFailingEntry(1, EntryFailure::kOpen, 0, EIO);
  EXPECT_EQ(report.WriteCheck("B", "u"), 0);
  EXPECT_EQ(report.LossError(), GetParam().error);
  report.ReleaseCheckFile();
  EXPECT_EQ(OpenMemoryHandles(), 0);
  // A run starts with WriteErrorFlag cleared: no loss, so no reason.
  report.WriteErrorFlag = 0;
  EXPECT_EQ(report.LossError(), 0);
}

INSTANTIATE_TEST_SUITE_P(Losses, LossTest, testing::ValuesIn(kLossCases),
                         [](const testing::TestParamInfo<LossCase>& p) { return p.param.name; });

}  // namespace
