// The POSIX platform's file calls, on a real file system.
#include "platform.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "test_util.h"

namespace {

// One row: put sets the scene at a path where nothing stands yet, result is what DeleteFilePath
// must answer, and stays is whether PathExists must still find something there. The two are
// checked apart, so a call that answers kRefused but removes the file anyway fails its row.
struct DeleteCase {
  const char* name;
  std::function<void(const std::string& path)> put;
  DeleteResult result;
  bool stays;
};

// The link row points at "/", a directory: a deletion that judged the target would refuse it as
// the directory row is refused, so kDeleted shows that the link itself is judged.
const DeleteCase kDeleteCases[] = {
    {"nothing", [](const std::string&) {}, DeleteResult::kAbsent, false},
    {"file", [](const std::string& p) { WriteBytes(p, "x"); }, DeleteResult::kDeleted, false},
    // Even where unlink would take it, as root or in a writable folder.
    {"read_only_file",
     [](const std::string& p) {
       WriteBytes(p, "x");
       // The mode comes after the write, since a 0444 file could not be opened for writing again
       // by an ordinary user.
       EXPECT_EQ(chmod(p.c_str(), 0444), 0);
     },
     DeleteResult::kRefused, true},
    {"directory", [](const std::string& p) { MakeDirectory(p); }, DeleteResult::kRefused, true},
    {"link", [](const std::string& p) { EXPECT_EQ(symlink("/", p.c_str()), 0); },
     DeleteResult::kDeleted, false},
    {"fifo", [](const std::string& p) { EXPECT_EQ(mkfifo(p.c_str(), 0666), 0); },
     DeleteResult::kDeleted, false},
};

TEST(DeleteFilePath, TellsDeletedAbsentOrRefused) {
  for (const DeleteCase& c : kDeleteCases) {
    // A new folder for each row, so that what one row leaves behind, such as the refused
    // directory, cannot meet the next at the same name.
    TempDir dir;
    std::string path = dir / "r_check.txt";
    c.put(path);
    EXPECT_EQ(DeleteFilePath(path.c_str()), c.result) << c.name;
    EXPECT_EQ(PathExists(path), c.stays) << c.name;
  }
}

TEST(DeleteFilePath, FolderThatIsAFileIsNothingThere) {
  TempDir dir;
  WriteBytes(dir / "f", "x");
  // With a regular file in a folder's place the system reports ENOTDIR, not ENOENT; both must come
  // out as kAbsent.
  EXPECT_EQ(DeleteFilePath((dir / "f/r_check.txt").c_str()), DeleteResult::kAbsent);
}

TEST(OpenReport, DescribesTheFileItOpened) {
  TempDir dir;
  std::string path = dir / "r_check.txt";
  ReportFile made{};
  int handle = OpenReport(path.c_str(), ReportOpen::kCreateNew, &made);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(WriteOutput(handle, "abc", 3), 1);
  EXPECT_EQ(CloseOutput(handle), 1);
  // made goes in again and its index is compared below, so the test also needs this failed open to
  // leave that index as it was.
  EXPECT_EQ(OpenReport(path.c_str(), ReportOpen::kCreateNew, &made), -1) << "made twice";

  ReportFile again{};
  handle = OpenReport(path.c_str(), ReportOpen::kExisting, &again);
  ASSERT_GE(handle, 0);
  struct stat st;
  // A stat by path gives the device and inode independently of what OpenReport filled in.
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(again.volume, static_cast<unsigned long long>(st.st_dev));
  EXPECT_EQ(again.index, made.index);
  EXPECT_EQ(again.index, static_cast<unsigned long long>(st.st_ino));
  EXPECT_EQ(again.links, 1u);
  EXPECT_EQ(again.size, 3u);
  EXPECT_FALSE(again.read_only);
  // Appends, whatever the handle's position, and cuts back.
  EXPECT_EQ(WriteOutput(handle, "de", 2), 1);
  // "abc" and "de" make five bytes, "abcde", and the cut to 4 leaves "abcd". A write at offset 0
  // would have made "dec" instead.
  EXPECT_EQ(TruncateReport(handle, 4), 1);
  EXPECT_EQ(CloseOutput(handle), 1);
  EXPECT_EQ(ReadBytes(path), "abcd");
  EXPECT_EQ(OpenReport((dir / "absent").c_str(), ReportOpen::kExisting, &again), -1)
      << "an open of an existing report made one";
  EXPECT_FALSE(PathExists(dir / "absent"));
}

// Why an open of a report failed, as LastPlatformError tells it: the
// system's code, or the tool's own word for what stands at the path.
struct OpenErrorCase {
  const char* name;
  std::function<void(const std::string& path)> put;
  ReportOpen how;
  int error;
};

// The FIFO row has nobody at its other end, so a plain blocking open for reading or writing alone
// would hang there instead of failing.
const OpenErrorCase kOpenErrorCases[] = {
    {"absent", [](const std::string&) {}, ReportOpen::kExisting, ENOENT},
    {"made_twice", [](const std::string& p) { WriteBytes(p, "x"); }, ReportOpen::kCreateNew, EEXIST},
    {"in_a_folder_that_is_not_one", [](const std::string&) {}, ReportOpen::kCreateNew, ENOTDIR},
    {"folder", [](const std::string& p) { MakeDirectory(p); }, ReportOpen::kExisting, kRefusedNotRegular},
    {"link", [](const std::string& p) { EXPECT_EQ(symlink("/dev/null", p.c_str()), 0); }, ReportOpen::kExisting,
     kRefusedNotRegular},
    {"fifo", [](const std::string& p) { EXPECT_EQ(mkfifo(p.c_str(), 0666), 0); }, ReportOpen::kExisting,
     kRefusedNotRegular},
};

TEST(LastPlatformError, WhyAReportCannotBeOpened) {
  for (const OpenErrorCase& c : kOpenErrorCases) {
    TempDir dir;
    // The ENOTDIR row is known by its expected error: the file f is put where the path needs a
    // folder. A further row expecting ENOTDIR would get the same set-up.
    const bool under_a_file = c.error == ENOTDIR;
    if (under_a_file) WriteBytes(dir / "f", "x");
    std::string path = under_a_file ? dir / "f/r_check.txt" : dir / "r_check.txt";
    c.put(path);
    ReportFile file{};
    EXPECT_EQ(OpenReport(path.c_str(), c.how, &file), -1) << c.name;
    EXPECT_EQ(LastPlatformError(), c.error) << c.name;
  }
}

// A write on a full disk, and a lock that another handle holds.
TEST(LastPlatformError, WhyAWriteOrALockFailed) {
  // Linux's /dev/full opens like a normal file but fails each write with ENOSPC, so no disk need
  // be filled.
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  EXPECT_EQ(WriteOutput(full, "abc", 3), 0);
  EXPECT_EQ(LastPlatformError(), ENOSPC);
  EXPECT_EQ(CloseOutput(full), 1);

  TempDir dir;
  std::string path = dir / "r_check.txt";
  ReportFile file{};
  int held = OpenReport(path.c_str(), ReportOpen::kCreateNew, &file);
  int other = OpenReport(path.c_str(), ReportOpen::kExisting, &file);
  ASSERT_GE(held, 0);
  ASSERT_GE(other, 0);
  EXPECT_EQ(LockReport(held), 1);
  // Both handles belong to this process, so the lock must go by the open file: classic fcntl
  // record locks do not conflict within one process, and would let this second one through.
  EXPECT_EQ(LockReport(other), 0);
  EXPECT_EQ(LastPlatformError(), kRefusedHeld);
  EXPECT_EQ(CloseOutput(other), 1);
  EXPECT_EQ(CloseOutput(held), 1);
}

}  // namespace
