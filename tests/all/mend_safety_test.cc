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
#include <map>
#include <memory>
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
  return FullWidthLine("a.txt", line);
}

bool IsNewFile(const std::string& name) { return name.rfind("~scencheck-mend-", 0) == 0; }

int NewFiles(const std::string& dir) {
  int count = 0;
  for (const std::string& name : Entries(dir)) count += IsNewFile(name);
  return count;
}

bool HasNewFile(const std::string& dir) { return NewFiles(dir) > 0; }

// The run's test hook, set for the runs a test starts while it lives: a
// mend between its plan and its apply makes the flag file and waits there
// until the test removes it.
class HeldMend : public TestHold {
 public:
  explicit HeldMend(const TempDir& dir) : TestHold(dir, "SCENCHECK_ALL_TEST_HOLD", "hold-flag") {}
};

std::unique_ptr<ToolRun> StartFix(const TempDir& dir) {
  RunOptions options;
  options.program = "scencheck-all";
  return std::make_unique<ToolRun>(dir.path(), std::vector<std::string>{"--fix", "a.txt"}, options);
}

struct Save {
  std::string name;
  // What the author does to dir/a.txt while the mend is held; returns the
  // bytes a.txt then holds.
  std::function<std::string(const TempDir& dir)> save;
  bool leaves_link;  // a.txt is then a symbolic link, which must stay one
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
      // The script's bytes and time as they were, but a new name for it
      // that a rename would split from it.
      {"hard_link_made",
       [](const TempDir& dir) {
         EXPECT_EQ(link((dir / "a.txt").c_str(), (dir / "b.link").c_str()), 0);
         return Sjis(kBefore);
       },
       false},
      // Bytes, time and links as they were; only the mode says no more
      // writes (under Wine, the read-only attribute).
      {"made_read_only",
       [](const TempDir& dir) {
         EXPECT_EQ(chmod((dir / "a.txt").c_str(), 0444), 0);
         return Sjis(kBefore);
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

  TempDir dir;
  WriteBytes(dir / "a.txt", Sjis(kBefore));
  HeldMend hold(dir);
  std::unique_ptr<ToolRun> run = StartFix(dir);
  ASSERT_TRUE(hold.WaitUntilHeld()) << "the mend never reached its hold";
  std::string saved = s.save(dir);
  hold.LetGo();
  RunResult result = run->Finish();
  std::string findings = FullWidthAt(1);
  if (saved.size() > Sjis(kBefore).size()) findings += FullWidthAt(2);
  int left = saved.size() > Sjis(kBefore).size() ? 2 : 1;
  EXPECT_EQ(result.console,
            "a.txt: error: not mended: the script changed while it was being mended [SC-NOT-MENDED]\n" + findings +
                MendSummaryLine(1, 0, 0, 1, left, 0));
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(ReadBytes(dir / "a.txt"), saved);
  EXPECT_FALSE(HasNewFile(dir.path()));
  if (s.leaves_link) {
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
  std::unique_ptr<ToolRun> run = StartFix(dir);
  ASSERT_TRUE(hold.WaitUntilHeld());
  hold.LetGo();
  RunResult result = run->Finish();
  EXPECT_EQ(result.console,
            "a.txt:1: mended: '＃' コマンド命令が全角になっています [SC-MENDED]\n" + MendSummaryLine(1, 1, 1, 0, 0, 0));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(ReadBytes(dir / "a.txt"), "#a\r\n");
}


// What a save while the mend waits leaves to the check that follows: the
// mend is refused, status 2, and the check reports the bytes saved, the
// warning of a UTF-8 save included, though the mend's own reading of the
// script was Shift-JIS.
TEST(SaveDuringMend, TheCheckReportsWhatWasSaved) {
  const struct {
    const char* name;
    std::string saved;
    std::string lines;  // before the summary
    std::string summary;
  } cases[] = {
      {"saved clean", "#b\r\n", "a.txt: error: not mended: the script changed while it was being mended [SC-NOT-MENDED]\n",
       MendSummaryLine(1, 0, 0, 0, 0, 0)},
      {"saved as UTF-8", "\xef\xbc\x83" "b\xe3\x81\x82\r\n",
       "a.txt: warning: looks saved as UTF-8: save it as Shift-JIS (ANSI); its check cannot be trusted [SC-ENCODING]\n"
       "a.txt: error: not mended: the script changed while it was being mended [SC-NOT-MENDED]\n",
       MendSummaryLine(1, 0, 0, 1, 1, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteBytes(dir / "a.txt", Sjis(kBefore));
    HeldMend hold(dir);
    std::unique_ptr<ToolRun> run = StartFix(dir);
    ASSERT_TRUE(hold.WaitUntilHeld()) << "the mend never reached its hold";
    WriteBytes(dir / "a.txt", c.saved);
    hold.LetGo();
    RunResult result = run->Finish();
    EXPECT_EQ(result.console, c.lines + c.summary);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(ReadBytes(dir / "a.txt"), c.saved);
    EXPECT_FALSE(HasNewFile(dir.path()));
  }
}

// Every extended attribute of a file, a link not followed: name -> value.
std::map<std::string, std::string> Attributes(const std::string& path) {
  std::map<std::string, std::string> attributes;
  char names[4096];
  ssize_t n = llistxattr(path.c_str(), names, sizeof names);
  EXPECT_GE(n, 0) << std::strerror(errno);
  for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    char value[4096];
    ssize_t size = lgetxattr(path.c_str(), names + at, value, sizeof value);
    EXPECT_GE(size, 0) << names + at;
    attributes[names + at] = std::string(value, size < 0 ? 0 : static_cast<std::size_t>(size));
  }
  return attributes;
}

// An access ACL as the kernel stores it: a version, then (tag, permissions,
// id) entries in tag order. Here: the owner rw, user 1234 r, the group r,
// the mask r, others nothing, as `setfacl -m u:1234:r` on a 0640 file gives.
std::string AccessAcl() {
  auto u16 = [](unsigned v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  auto u32 = [&](unsigned v) { return u16(v & 0xFFFF) + u16(v >> 16); };
  const unsigned kNoId = 0xFFFFFFFFu;
  return u32(2) + u16(0x01) + u16(6) + u32(kNoId) + u16(0x02) + u16(4) + u32(1234) + u16(0x04) +
         u16(4) + u32(kNoId) + u16(0x10) + u16(4) + u32(kNoId) + u16(0x20) + u16(0) + u32(kNoId);
}

// File capabilities (cap_net_raw, permitted), version 2: a change of owner
// clears them, so they must be set after it.
std::string Capability() {
  std::string value(20, '\0');
  const std::uint32_t words[5] = {0x02000000u, 1u << 13, 0, 0, 0};
  std::memcpy(&value[0], words, sizeof words);
  return value;
}

void SetAttribute(const std::string& path, const std::string& name, const std::string& value) {
  ASSERT_EQ(lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0), 0)
      << name << ": " << std::strerror(errno);
}

struct Kept {
  std::string name;
  unsigned mode;
  std::vector<std::pair<std::string, std::string>> attributes;
};

// Run as root on scripts of another owner, a mend keeps the owner, every
// mode bit and every extended attribute.
TEST(MendKeeps, OwnerModeBitsAndExtendedAttributes) {
  if (OnWindowsLeg()) GTEST_SKIP() << "owners, mode bits and extended attributes are the native leg's";
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give the scripts another owner";
  const std::vector<Kept> scripts = {
      {"setuid.txt", 04755, {}},
      {"setgid.txt", 02775, {{"user.origin", "edited by hand"}}},
      {"sticky.txt", 01644, {{"security.capability", Capability()}}},
      {"acl.txt", 0640, {{"system.posix_acl_access", AccessAcl()}, {"user.empty", ""}}},
  };
  TempDir dir;
  std::map<std::string, struct stat> before;
  std::map<std::string, std::map<std::string, std::string>> attributes;
  for (const Kept& k : scripts) {
    const std::string path = dir / k.name;
    WriteBytes(path, Sjis(kBefore));
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(path.c_str(), k.mode), 0);
    for (const auto& [name, value] : k.attributes) SetAttribute(path, name, value);
    ASSERT_EQ(lstat(path.c_str(), &before[k.name]), 0);
    attributes[k.name] = Attributes(path);
    ASSERT_EQ(attributes[k.name].size(), k.attributes.size()) << k.name;
  }
  RunResult result = RunScencheckAll(dir.path(), {"--fix", "-j1", "."});
  EXPECT_EQ(result.status, 0) << result.console;
  for (const Kept& k : scripts) {
    const std::string path = dir / k.name;
    EXPECT_EQ(ReadBytes(path), "#a\r\n") << k.name;
    struct stat after;
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before[k.name].st_ino) << k.name << " was not replaced";
    EXPECT_EQ(after.st_mode, before[k.name].st_mode) << k.name;
    EXPECT_EQ(after.st_uid, 65534u) << k.name;
    EXPECT_EQ(after.st_gid, 65534u) << k.name;
    EXPECT_EQ(Attributes(path), attributes[k.name]) << k.name;
  }
}

// An attribute the run may read but not set (file capabilities, as a user
// other than root): the script is left as it is, and says why.
TEST(MendKeeps, AttributeThatCannotBeCopiedLeavesTheScript) {
  if (OnWindowsLeg()) GTEST_SKIP() << "extended attributes are the native leg's";
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to set file capabilities and run as 65534";
  TempDir dir;
  const std::string path = dir / "a.txt";
  WriteBytes(path, Sjis(kBefore));
  for (const std::string& p : {dir.path(), path}) ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
  // After the owner: a change of owner clears file capabilities.
  SetAttribute(path, "security.capability", Capability());
  RunOptions options;
  options.program = "scencheck-all";
  options.wrapper = AsNobody();
  if (options.wrapper.empty()) GTEST_SKIP() << WhyNotAsNobody();
  options.tool_dir = NobodysToolDir();
  RunResult result = RunScencheck(dir.path(), {"--fix", "a.txt"}, options);
  EXPECT_EQ(result.console,
            "a.txt: error: not mended: its extended attribute security.capability cannot be copied: "
            "Operation not permitted [SC-NOT-MENDED]\n" +
                FullWidthAt(1) + MendSummaryLine(1, 0, 0, 1, 1, 0));
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(ReadBytes(path), Sjis(kBefore));
  EXPECT_EQ(Attributes(path).count("security.capability"), 1u);
  EXPECT_FALSE(HasNewFile(dir.path()));
}

struct AnotherUser {
  std::string name;
  unsigned folder_gid, folder_mode;  // the folder is user 1234's
  unsigned uid, gid, mode;           // the script's
  std::string refusal;               // "" when it is mended
};

void PrintTo(const AnotherUser& c, std::ostream* os) { *os << c.name; }

// The run is user 65534 in its own group 65534 and the group 4242.
std::vector<AnotherUser> AnotherUsers() {
  return {
      // A member of the script's group, in a folder the group may write.
      {"other_users_script_in_a_shared_group", 4242, 0775, 1234, 4242, 0664,
       "its owner and group cannot be kept"},
      {"own_script_in_a_group_of_the_runs", 4242, 0775, 65534, 4242, 0664, ""},
      {"own_script_in_a_group_not_the_runs", 4343, 0777, 65534, 4343, 0664,
       "its owner and group cannot be kept"},
      // A setgid folder gives the new file its group, which the run need not be in.
      {"own_script_in_the_group_of_a_setgid_folder", 4343, 02777, 65534, 4343, 0664, ""},
      {"script_the_run_may_not_write", 4242, 0777, 1234, 4242, 0644,
       "the script cannot be written: permission denied"},
      {"read_only_script", 4242, 0777, 65534, 4242, 0444, "the script is read-only"},
  };
}

class MendAsAnotherUserTest : public testing::TestWithParam<AnotherUser> {};

// A run that is not root may give a new file only its own user and a group
// of its own: another user's script stays as it is, owner, bytes and all.
TEST_P(MendAsAnotherUserTest, KeepsTheOwnerOrLeavesTheScript) {
  const AnotherUser& c = GetParam();
  if (OnWindowsLeg()) GTEST_SKIP() << "owners and groups are the native leg's";
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give the files other owners";
  std::vector<std::string> wrapper = AsNobody();
  if (wrapper.empty()) GTEST_SKIP() << WhyNotAsNobody();
  wrapper.back() = "--groups=4242";  // in place of --clear-groups
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string folder = dir / "g";
  const std::string path = folder + "/a.txt";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(chown(folder.c_str(), 1234, c.folder_gid), 0);
  ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
  WriteBytes(path, Sjis(kBefore));
  ASSERT_EQ(chown(path.c_str(), c.uid, c.gid), 0);
  ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
  struct stat before;
  ASSERT_EQ(lstat(path.c_str(), &before), 0);
  RunOptions options;
  options.program = "scencheck-all";
  options.wrapper = wrapper;
  options.tool_dir = NobodysToolDir();
  RunResult result = RunScencheck(folder, {"--fix", "a.txt"}, options);
  struct stat after;
  ASSERT_EQ(lstat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, c.uid);
  EXPECT_EQ(after.st_gid, c.gid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_FALSE(HasNewFile(folder));
  if (c.refusal.empty()) {
    EXPECT_EQ(result.console,
              "a.txt:1: mended: '＃' コマンド命令が全角になっています [SC-MENDED]\n" + MendSummaryLine(1, 1, 1, 0, 0, 0));
    EXPECT_EQ(ReadBytes(path), "#a\r\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "not replaced";
  } else {
    EXPECT_EQ(result.console, "a.txt: error: not mended: " + c.refusal + " [SC-NOT-MENDED]\n" + FullWidthAt(1) +
                                  MendSummaryLine(1, 0, 0, 1, 1, 0));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(ReadBytes(path), Sjis(kBefore));
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
}

INSTANTIATE_TEST_SUITE_P(Owners, MendAsAnotherUserTest, testing::ValuesIn(AnotherUsers()),
                         [](const testing::TestParamInfo<AnotherUser>& p) { return p.param.name; });

// The words that start the tool under strace with a fault or a delay
// injected into renameat2 (strace's inject=renameat2:...), or none when
// strace cannot trace here.
std::vector<std::string> RenameExchangeInjected(const std::string& injection) {
  static const bool traces = std::system("strace -f -qq -o /dev/null true >/dev/null 2>&1") == 0;
  if (!traces) return {};
  return {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "inject=renameat2:" + injection};
}

RunOptions UnderStrace(const std::vector<std::string>& wrapper) {
  RunOptions options;
  options.program = "scencheck-all";
  // The leak check at exit does not work under a tracer, and fails the run.
  if (UnderAddressSanitizer()) {
    options.wrapper = {"env", "ASAN_OPTIONS=detect_leaks=0:detect_stack_use_after_return=1"};
  }
  options.wrapper.insert(options.wrapper.end(), wrapper.begin(), wrapper.end());
  return options;
}

// On Linux the script and the new file change places in one step.
TEST(MendExchange, ExchangesTheNewFileAndTheScript) {
  if (OnWindowsLeg()) GTEST_SKIP() << "the exchange is Linux's";
  if (RenameExchangeInjected("retval=0").empty()) GTEST_SKIP() << "strace cannot trace here";
  TempDir dir;
  WriteBytes(dir / "a.txt", Sjis(kBefore));
  RunResult result = RunScencheck(
      dir.path(), {"--fix", "a.txt"},
      UnderStrace({"strace", "-f", "-qq", "-o", dir / "trace", "-e", "trace=rename,renameat,renameat2"}));
  EXPECT_EQ(result.status, 0) << result.console;
  EXPECT_EQ(ReadBytes(dir / "a.txt"), "#a\r\n");
  const std::string trace = ReadBytes(dir / "trace");
  EXPECT_NE(trace.find("RENAME_EXCHANGE"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("rename("), std::string::npos) << trace;
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"a.txt", "a_check.txt", "trace"}));
}

struct Refused {
  std::string name;
  std::string injection;
  std::string first_line;  // "" when the script is mended all the same
};

void PrintTo(const Refused& r, std::ostream* os) { *os << r.name; }

class ExchangeRefusedTest : public testing::TestWithParam<Refused> {};

// Where the file system takes no exchange the mend renames as elsewhere;
// an exchange that fails otherwise leaves the script as it is.
TEST_P(ExchangeRefusedTest, RenamesOrLeavesTheScript) {
  const Refused& r = GetParam();
  if (OnWindowsLeg()) GTEST_SKIP() << "the exchange is Linux's";
  std::vector<std::string> wrapper = RenameExchangeInjected(r.injection);
  if (wrapper.empty()) GTEST_SKIP() << "strace cannot trace here";
  TempDir dir;
  WriteBytes(dir / "a.txt", Sjis(kBefore));
  RunResult result = RunScencheck(dir.path(), {"--fix", "a.txt"}, UnderStrace(wrapper));
  if (r.first_line.empty()) {
    EXPECT_EQ(result.console,
              "a.txt:1: mended: '＃' コマンド命令が全角になっています [SC-MENDED]\n" + MendSummaryLine(1, 1, 1, 0, 0, 0));
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "#a\r\n");
  } else {
    EXPECT_EQ(result.console, r.first_line + FullWidthAt(1) + MendSummaryLine(1, 0, 0, 1, 1, 0));
    EXPECT_EQ(ReadBytes(dir / "a.txt"), Sjis(kBefore));
  }
  EXPECT_FALSE(HasNewFile(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ExchangeRefusedTest,
    testing::Values(Refused{"not_supported_by_the_file_system", "error=EINVAL", ""},
                    Refused{"no_such_call", "error=ENOSYS", ""},
                    Refused{"input_output_error", "error=EIO",
                            "a.txt: error: not mended: cannot put the mended script in its place: "
                            "Input/output error [SC-NOT-MENDED]\n"}),
    [](const testing::TestParamInfo<Refused>& p) { return p.param.name; });

// A save renamed over the script after the last look and before the
// exchange (held there by strace) is found set aside, and put back.
TEST(MendExchange, SaveJustBeforeTheExchangeIsPutBack) {
  if (OnWindowsLeg()) GTEST_SKIP() << "the exchange is Linux's";
  std::vector<std::string> wrapper = RenameExchangeInjected("delay_enter=1500000:when=1");
  if (wrapper.empty()) GTEST_SKIP() << "strace cannot trace here";
  TempDir dir;
  WriteBytes(dir / "a.txt", Sjis(kBefore));
  ASSERT_EQ(chmod((dir / "a.txt").c_str(), 0640), 0);
  HeldMend hold(dir);
  ToolRun run(dir.path(), {"--fix", "a.txt"}, UnderStrace(wrapper));
  ASSERT_TRUE(hold.WaitUntilHeld());
  hold.LetGo();
  // The new file takes the script's mode as it is finished, a moment before
  // the last look; the exchange waits a second and a half after it.
  ASSERT_TRUE(WaitUntil([&] {
    for (const std::string& name : Entries(dir.path())) {
      struct stat st;
      if (IsNewFile(name) && stat((dir / name).c_str(), &st) == 0 && (st.st_mode & 0777) == 0640) return true;
    }
    return false;
  }));
  usleep(300000);
  const std::string saved = Sjis("＃b\r\n");
  WriteBytes(dir / "a.new", saved);
  ASSERT_EQ(rename((dir / "a.new").c_str(), (dir / "a.txt").c_str()), 0);
  RunResult result = run.Finish();
  EXPECT_EQ(result.console, "a.txt: error: not mended: the script changed while it was being mended [SC-NOT-MENDED]\n" +
                                FullWidthAt(1) + MendSummaryLine(1, 0, 0, 1, 1, 0));
  EXPECT_EQ(ReadBytes(dir / "a.txt"), saved);
  EXPECT_FALSE(HasNewFile(dir.path()));
}

// Lines of a script with one fault, on its first line, about size bytes.
std::string ScriptOfSize(std::size_t size) {
  std::string bytes = Sjis(kBefore);
  const std::string line = Sjis("「はい」\r\n");
  while (bytes.size() < size) bytes += line;
  return bytes;
}

// With a file-size limit the write that passes it fails: the run says so
// and ends as it does on any failed write, not by SIGXFSZ.
TEST(MendLimits, FileSizeLimit) {
  if (OnWindowsLeg()) GTEST_SKIP() << "resource limits are the native leg's";
  RunOptions options;
  options.program = "scencheck-all";
  options.wrapper = {"prlimit", "--fsize=100000"};
  {
    SCOPED_TRACE("the new file of a mend");
    TempDir dir;
    const std::string script = ScriptOfSize(300000);
    WriteBytes(dir / "a.txt", script);
    RunResult result = RunScencheck(dir.path(), {"--fix", "a.txt"}, options);
    // The system's reason, and the status of a mend that failed.
    EXPECT_EQ(result.console, "a.txt: error: not mended: cannot write the new file: the file would grow past the size allowed [SC-NOT-MENDED]\n" +
                                  FullWidthAt(1) + MendSummaryLine(1, 0, 0, 1, 1, 0));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(ReadBytes(dir / "a.txt"), script);
    EXPECT_FALSE(HasNewFile(dir.path()));
  }
  {
    SCOPED_TRACE("scencheck-all's own output");
    TempDir dir;
    for (int i = 0; i < 400; ++i) WriteBytes(dir / ("s" + std::to_string(i) + ".txt"), Sjis("＃a\r\n＃b\r\n＃c\r\n＃d\r\n"));
    options.wrapper = {"prlimit", "--fsize=20000"};
    RunResult result = RunScencheck(dir.path(), {"."}, options);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, "scencheck-all: cannot write the output\n");
    EXPECT_LE(result.console.size(), 20000u);
  }
}

// Starts scencheck-all --fix -j4 . in dir, its console thrown away. On the
// Windows leg the process is Wine's, which turns SIGINT into Ctrl-C.
pid_t StartFixInBackground(const TempDir& dir) {
  const char* leg = std::getenv("SCENCHECK_WINDOWS_LEG");
  const std::string wine_run = OnWindowsLeg() ? std::string(leg) + "/wine-run" : "";
  const std::string exe = OnWindowsLeg() ? std::string(leg) + "/scencheck-all.exe" : "";
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    if (null < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (OnWindowsLeg()) {
      // wine-run execs Wine: the signal reaches the program's own process.
      execl(wine_run.c_str(), "wine-run", exe.c_str(), "--fix", "-j4", ".", static_cast<char*>(nullptr));
    } else {
      execl(SCENCHECK_ALL_EXE, "scencheck-all", "--fix", "-j4", ".", static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  return pid;
}

struct Interruption {
  std::string name;
  int signal_number;
  bool held;  // else a script large enough to be caught while written
  bool on_windows;  // SIGINT is Ctrl-C under Wine
};

void PrintTo(const Interruption& i, std::ostream* os) { *os << i.name; }

class InterruptedMendTest : public testing::TestWithParam<Interruption> {};

// Interrupted while new files exist (held: four mends at once, each with
// its own), the run removes them and ends by the signal; the scripts are as
// they were.
TEST_P(InterruptedMendTest, LeavesNoNewFileAndEndsByTheSignal) {
  const Interruption& c = GetParam();
  if (OnWindowsLeg() && !c.on_windows) GTEST_SKIP() << "the native leg's";
  TempDir dir;
  const std::string script = c.held ? Sjis(kBefore) : ScriptOfSize(16 << 20);
  const std::vector<std::string> names =
      c.held ? std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"} : std::vector<std::string>{"a.txt"};
  for (const std::string& name : names) WriteBytes(dir / name, script);
  std::unique_ptr<HeldMend> hold;
  if (c.held) hold = std::make_unique<HeldMend>(dir);
  pid_t pid = StartFixInBackground(dir);
  ASSERT_GT(pid, 0);
  bool caught = WaitUntil([&] { return NewFiles(dir.path()) == static_cast<int>(names.size()); });
  if (caught) kill(pid, c.signal_number);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(caught) << "the new files never all appeared";
  if (OnWindowsLeg()) {
    // STATUS_CONTROL_C_EXIT, as far as an exit status holds it.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (0xC000013Au & 0xFF)) << "status " << status;
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number)
        << "status " << status << (WIFEXITED(status) ? ": it ended before the signal" : "");
  }
  if (OnWindowsLeg()) {
    // The handler deletes a new file that its worker still holds open, so
    // the name goes when the handle closes; Wine's server closes the handles
    // of an ended process a moment after the process is gone.
    EXPECT_TRUE(WaitUntil([&] { return !HasNewFile(dir.path()); }));
  } else {
    EXPECT_FALSE(HasNewFile(dir.path()));
  }
  for (const std::string& name : names) EXPECT_EQ(ReadBytes(dir / name), script) << name;
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedMendTest,
                         testing::Values(Interruption{"sigint_while_writing", SIGINT, false, false},
                                         Interruption{"sigint_while_held", SIGINT, true, true},
                                         Interruption{"sigterm_while_held", SIGTERM, true, false}),
                         [](const testing::TestParamInfo<Interruption>& p) { return p.param.name; });

}  // namespace
