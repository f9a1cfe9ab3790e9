#include "walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "script_check.h"
#include "test_util.h"

namespace {

std::vector<std::string> Walk(const std::vector<std::string>& paths,
                              const std::vector<std::string>& exts = {".txt"}) {
  Walker walker(paths, exts);
  std::vector<std::string> out;
  WalkItem item;
  while (walker.Next(&item)) {
    std::string kind = item.kind == ItemKind::kScript       ? "S "
                       : item.kind == ItemKind::kNotChecked ? "N "
                                                            : "R ";
    out.push_back(kind + item.path + (item.reason.empty() ? "" : " (" + item.reason + ")"));
  }
  return out;
}

TEST(Walk, ScriptNames) {
  const std::vector<std::string> txt = {".txt"};
  const std::vector<std::string> two = {".txt", ".ks"};
  EXPECT_TRUE(IsScriptName("ev01.txt", txt));
  EXPECT_TRUE(IsScriptName("EV01.TXT", txt));
  EXPECT_TRUE(IsScriptName("a.Ks", two));
  EXPECT_FALSE(IsScriptName("a.ks", txt));
  EXPECT_FALSE(IsScriptName("a.txt.bak", txt));
  EXPECT_FALSE(IsScriptName("a_check.txt", txt));
  EXPECT_FALSE(IsScriptName("A_CHECK.TXT", two));
  EXPECT_TRUE(IsScriptName("a_check.ks", two));
}

TEST(Walk, DepthFirstSortedByBytes) {
  TempDir d;
  MakeDirectory(d / "g");
  MakeDirectory(d / "g/b");
  MakeDirectory(d / "g/b/c");
  MakeDirectory(d / "g/.hidden");
  MakeDirectory(d / "g/empty");
  for (const char* f : {"g/Z.txt", "g/a.txt", "g/b.txt", "g/b/x.TXT", "g/b/c/y.txt", "g/\xe3.txt",
                        "g/.hidden/h.txt", "g/a_check.txt", "g/n.ks", "g/b/c/z.txt.orig"}) {
    WriteBytes(d / f, "#a\r\n");
  }
  ASSERT_EQ(symlink("b", (d / "g/link").c_str()), 0);         // a folder: not entered
  ASSERT_EQ(symlink("..", (d / "g/b/up").c_str()), 0);        // a loop: not entered
  ASSERT_EQ(symlink("self", (d / "g/self").c_str()), 0);      // a loop of one link
  ASSERT_EQ(symlink("a.txt", (d / "g/l.txt").c_str()), 0);    // a file: not followed either
  ASSERT_EQ(mkfifo((d / "g/fifo.txt").c_str(), 0600), 0);     // not a regular file
  std::string g = d / "g";
  EXPECT_EQ(Walk({g}), (std::vector<std::string>{
                           "S " + g + "/Z.txt", "S " + g + "/a.txt", "S " + g + "/b/c/y.txt",
                           "S " + g + "/b/x.TXT", "S " + g + "/b.txt", "S " + g + "/\xe3.txt"}));
  EXPECT_EQ(Walk({g + "/"}, {".ks"}), (std::vector<std::string>{"S " + g + "/n.ks"}));
}

TEST(Walk, PathsAsGiven) {
  TempDir d;
  MakeDirectory(d / "empty");
  MakeDirectory(d / "only_reports");
  WriteBytes(d / "only_reports/x_check.txt", "");
  WriteBytes(d / "s.ks", "");
  ASSERT_EQ(mkfifo((d / "p.txt").c_str(), 0600), 0);
  ASSERT_EQ(symlink("loop", (d / "loop").c_str()), 0);
  EXPECT_EQ(Walk({d / "s.ks", d / "S_Check.TXT", d / "none", "", d / "p.txt", "/dev/null",
                  d / "loop", d / "empty", d / "only_reports"}),
            (std::vector<std::string>{
                "S " + d / "s.ks",  // named: any extension
                "R " + d / "S_Check.TXT", "N " + d / "none (no such file or folder)",
                "N  (no such file or folder)", "N " + d / "p.txt (not a regular file or folder)",
                "N /dev/null (not a regular file or folder)",
                "N " + d / "loop (too many levels of symbolic links)",
                "N " + d / "empty (no script in this folder)",
                "N " + d / "only_reports (no script in this folder)"}));
}

TEST(Walk, UnreadableFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  TempDir d;
  MakeDirectory(d / "g");
  MakeDirectory(d / "g/locked");
  WriteBytes(d / "g/a.txt", "");
  ASSERT_EQ(chmod((d / "g/locked").c_str(), 0), 0);
  std::vector<std::string> got = Walk({d / "g", d / "g/locked"});
  ASSERT_EQ(chmod((d / "g/locked").c_str(), 0700), 0);
  EXPECT_EQ(got, (std::vector<std::string>{
                     "S " + d / "g/a.txt",
                     "N " + d / "g/locked (cannot read the folder: permission denied)",
                     "N " + d / "g/locked (cannot read the folder: permission denied)"}));
}

TEST(FailureReason, FromTheConsolesLastLines) {
  const std::pair<std::string, std::string> cases[] = {
      {"argv[0]=x\nargv[1]=a\na\nERROR:fopen()\nERROR:ReadSce()\n", "cannot be opened"},
      {"a\r\nERROR:fopen()\r\nERROR:ReadSce()\r\nERROR:WriteCheck()\r\n",
       "cannot be opened; report entries were lost"},
      {"x\n\nERROR:fgets()\nERROR:ReadSce()\n", "read error"},
      {"argv[1]=a\nERROR:CheckFilePath\n", "the report path would be longer than 259 bytes"},
      {"#a\n\nERROR:WriteCheck()\n", "report entries were lost"},
      // An echoed line that reads like a failure is not one.
      {"ERROR:fopen()\n\n#a\n\n", ""},
      {"", ""},
  };
  for (const auto& [tail, reason] : cases) EXPECT_EQ(FailureReason(tail), reason) << tail;
}

}  // namespace
