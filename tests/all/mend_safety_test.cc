// scencheck-all --fix when the script changes under it, when it has more
// than bits and an owner to keep, and when the run is limited or stopped:
// what the author saved is never lost, and no new file is left behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "run_tool.h"
#include "test_util.h"

#ifndef SCENCHECK_ALL_EXE
#error "SCENCHECK_ALL_EXE names the built scencheck-all"
#endif

namespace {

// The line of a finding of a full-width ＃ on a line of a.txt.
std::string FullWidthAt(int line) {
  return "a.txt:" + std::to_string(line) + ": error: '＃' コマンド命令が全角になっています\n";
}

std::string MendSummary(int checked, int mended, int faults, int with, int left, int not_checked) {
  return std::to_string(checked) + " scripts checked, " + std::to_string(mended) +
         " scripts mended, " + std::to_string(faults) + " faults mended, " + std::to_string(with) +
         " with findings, " + std::to_string(left) + " findings left, " +
         std::to_string(not_checked) + " not checked\n";
}

bool IsNewFile(const std::string& name) { return name.rfind("~scencheck-mend-", 0) == 0; }

bool HasNewFile(const std::string& dir) {
  for (const std::string& name : Entries(dir)) {
    if (IsNewFile(name)) return true;
  }
  return false;
}

// The run's test hook, set for the runs a test starts while it lives: a
// mend between its plan and its apply makes the flag file and waits there
// until the test removes it.
class HeldMend {
 public:
  explicit HeldMend(const TempDir& dir) : flag_(dir / "hold-flag") {
    setenv("SCENCHECK_ALL_TEST_HOLD", ToolPath(flag_).c_str(), 1);
  }
  ~HeldMend() { unsetenv("SCENCHECK_ALL_TEST_HOLD"); }
  HeldMend(const HeldMend&) = delete;
  HeldMend& operator=(const HeldMend&) = delete;
  bool WaitUntilHeld() const { return WaitUntil([&] { return PathExists(flag_); }); }
  void LetGo() const { EXPECT_EQ(unlink(flag_.c_str()), 0); }

 private:
  std::string flag_;
};

struct Save {
  std::string name;
  // What the author does to dir/a.txt while the mend is held; returns the
  // bytes a.txt then holds.
  std::function<std::string(const TempDir& dir)> save;
  bool native_only;
};

void PrintTo(const Save& s, std::ostream* os) { *os << s.name; }

const std::string kBefore = "＃a\r\n";

void SetTime(const std::string& path, const struct timespec& mtime) {
  struct timespec times[2] = {mtime, mtime};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::vector<Save> Saves() {
  return {
      {"editor_style_new_file_renamed_over",
       [](const TempDir& dir) {
         WriteBytes(dir / "a.new", Sjis("＃b\r\n"));
         EXPECT_EQ(rename((dir / "a.new").c_str(), (dir / "a.txt").c_str()), 0);
         return Sjis("＃b\r\n");
       },
       false},
      // Same size, its time set back: only the bytes read tell.
      {"in_place_same_size_and_time",
       [](const TempDir& dir) {
         struct stat st;
         EXPECT_EQ(stat((dir / "a.txt").c_str(), &st), 0);
         int fd = open((dir / "a.txt").c_str(), O_WRONLY | O_TRUNC);
         std::string bytes = Sjis("＃b\r\n");
         EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
         close(fd);
         SetTime(dir / "a.txt", st.st_mtim);
         return bytes;
       },
       false},
      {"in_place_longer",
       [](const TempDir& dir) {
         std::string bytes = Sjis("＃b\r\n＃c\r\n");
         WriteBytes(dir / "a.txt", bytes);
         return bytes;
       },
       false},
      {"symbolic_link_swapped_in",
       [](const TempDir& dir) {
         WriteBytes(dir / "other.txt", Sjis(kBefore));
         EXPECT_EQ(symlink("other.txt", (dir / "a.link").c_str()), 0);
         EXPECT_EQ(rename((dir / "a.link").c_str(), (dir / "a.txt").c_str()), 0);
         return Sjis(kBefore);
       },
       true},
  };
}

class SaveDuringMendTest : public testing::TestWithParam<Save> {};

TEST_P(SaveDuringMendTest, TheAuthorsBytesStayAndTheScriptIsNotMended) {
  const Save& s = GetParam();
  if (s.native_only && OnWindowsLeg()) GTEST_SKIP() << "a host link is no Windows link under Wine";
  TempDir dir;
  WriteBytes(dir / "a.txt", Sjis(kBefore));
  HeldMend hold(dir);
  RunOptions options;
  options.program = "scencheck-all";
  ToolRun run(dir.path(), {"--fix", "a.txt"}, options);
  ASSERT_TRUE(hold.WaitUntilHeld()) << "the mend never reached its hold";
  std::string saved = s.save(dir);
  hold.LetGo();
  RunResult result = run.Finish();
  std::string findings = FullWidthAt(1);
  if (saved.size() > Sjis(kBefore).size()) findings += FullWidthAt(2);
  int left = saved.size() > Sjis(kBefore).size() ? 2 : 1;
  EXPECT_EQ(result.console,
            "a.txt: error: not mended: the script changed while it was being mended\n" + findings +
                MendSummary(1, 0, 0, 1, left, 0));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ReadBytes(dir / "a.txt"), saved);
  EXPECT_FALSE(HasNewFile(dir.path()));
  if (s.native_only) {
    struct stat st;
    ASSERT_EQ(lstat((dir / "a.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
  }
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveDuringMendTest, testing::ValuesIn(Saves()),
                         [](const testing::TestParamInfo<Save>& p) { return p.param.name; });

// Held and let go with nothing saved, the mend goes on: the hold is no
// refusal of its own.
TEST(SaveDuringMend, NothingSavedIsMended) {
  TempDir dir;
  WriteBytes(dir / "a.txt", Sjis(kBefore));
  HeldMend hold(dir);
  RunOptions options;
  options.program = "scencheck-all";
  ToolRun run(dir.path(), {"--fix", "a.txt"}, options);
  ASSERT_TRUE(hold.WaitUntilHeld());
  hold.LetGo();
  RunResult result = run.Finish();
  EXPECT_EQ(result.console,
            "a.txt:1: mended: '＃' コマンド命令が全角になっています\n" + MendSummary(1, 1, 1, 0, 0, 0));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(ReadBytes(dir / "a.txt"), "#a\r\n");
}

}  // namespace
