// scencheck-all's walk end to end, on both legs: whatever cannot be listed
// or examined is a line, no link in a folder is followed, and a script is
// checked once a name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "run_tool.h"
#include "test_util.h"

#ifndef SCENCHECK_ALL_EXE
#error "SCENCHECK_ALL_EXE names the built scencheck-all"
#endif

namespace {

const std::string kFault = "＃a\r\n";

// scencheck-all as a user whom permission bits bind: this one, or user
// 65534 when this is root, from copies that user may reach.
RunResult RunAllBoundByPermissions(const TempDir& dir, const std::vector<std::string>& args) {
  RunOptions options;
  options.program = "scencheck-all";
  if (geteuid() == 0) {
    EXPECT_EQ(chmod(dir.path().c_str(), 0755), 0);
    options.wrapper = AsNobody();
    EXPECT_FALSE(options.wrapper.empty()) << WhyNotAsNobody();
    options.tool_dir = NobodysToolDir();
  }
  return RunScencheck(dir.path(), args, options);
}

TEST(AllWalk, FoldersThatCannotBeReadOrSearched) {
  if (OnWindowsLeg()) GTEST_SKIP() << "permission bits are the native leg's";
  TempDir dir;
  MakeFiles(dir, {{"g/a.txt", Sjis(kFault)}, {"g/locked/b.txt", ""}, {"g/unsearchable/c.txt", ""}});
  ASSERT_EQ(chmod((dir / "g").c_str(), 0777), 0);  // for a.txt's report
  ASSERT_EQ(chmod((dir / "g/locked").c_str(), 0), 0);
  ASSERT_EQ(chmod((dir / "g/unsearchable").c_str(), 0644), 0);  // listed, no entry examined
  RunResult result = RunAllBoundByPermissions(dir, {"g", "g/unsearchable", "g/locked/", "g/unsearchable/c.txt"});
  ASSERT_EQ(chmod((dir / "g/locked").c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir / "g/unsearchable").c_str(), 0755), 0);
  const std::string unreadable = ": error: not checked: cannot read the folder: permission denied [SC-NOT-CHECKED]\n";
  const std::string unsearchable = ": error: not checked: cannot search the folder: permission denied [SC-NOT-CHECKED]\n";
  EXPECT_EQ(result.console, FullWidthLine("g/a.txt") + "g/locked" + unreadable + "g/unsearchable" + unsearchable +
                                "g/unsearchable" + unsearchable + "g/locked/" + unreadable +
                                "g/unsearchable/c.txt: error: not checked: permission denied [SC-NOT-CHECKED]\n" +
                                SummaryLine(1, 1, 1, 5));
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.errors, "");
}

// Paths past PATH_MAX fail in the walk's own calls; the scripts before them
// are checked all the same.
TEST(AllWalk, PathPastTheSystemsLimit) {
  TempDir dir;
  DeepTree tree(dir.path(), 4092);
  tree.Write("z.txt", Sjis(kFault));  // 4098 bytes
  tree.MakeFolder("e");               // 4094 bytes: entered, and empty
  MakeFiles(dir, {{tree.top() + "/a.txt", Sjis(kFault)}});
  RunResult result = RunScencheckAll(dir.path(), {tree.top()});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.errors, "");
  std::string checked = FullWidthLine(WalkJoined(tree.top(), "a.txt"));
  std::string summary = SummaryLine(1, 1, 1, 1);
  if (OnWindowsLeg()) {
    // Wine gives up on a folder further up, with a reason of its own.
    EXPECT_EQ(result.console.rfind(checked + WalkJoined(tree.top(), ""), 0), 0u) << result.console;
    EXPECT_NE(result.console.find(": error: not checked: cannot read the folder: "), std::string::npos);
    EXPECT_EQ(result.console.substr(result.console.size() - summary.size()), summary);
    return;
  }
  EXPECT_EQ(result.console,
            checked + tree.deepest() + "/z.txt: error: not checked: the name is too long [SC-NOT-CHECKED]\n" + summary);
}

// A link that sorts before what it names used to stand for it: the file got
// no line, no report, and no mend.
TEST(AllWalk, LinksInFoldersAreNotFollowed) {
  if (OnWindowsLeg()) GTEST_SKIP() << "Wine shows a host's symbolic link as the file it names";
  TempDir dir;
  MakeFiles(dir, {{"g/ev01.txt", Sjis(kFault)}, {"g/common/op.txt", Sjis(kFault)}, {"g/ch1/x.md", ""}});
  ASSERT_EQ(symlink("ev01.txt", (dir / "g/a_alias.txt").c_str()), 0);
  ASSERT_EQ(symlink("../common/op.txt", (dir / "g/ch1/op.txt").c_str()), 0);
  // Named, a link is checked under its own name, beside its file.
  RunResult result = RunScencheckAll(dir.path(), {"g", "g/a_alias.txt"});
  EXPECT_EQ(result.console, FullWidthLine("g/common/op.txt") + FullWidthLine("g/ev01.txt") +
                                FullWidthLine("g/a_alias.txt") + SummaryLine(3, 3, 3, 0));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(Entries(dir / "g"), (std::set<std::string>{"a_alias.txt", "a_alias_check.txt", "ch1", "common",
                                                       "ev01.txt", "ev01_check.txt"}));
  EXPECT_EQ(Entries(dir / "g/ch1"), (std::set<std::string>{"op.txt", "x.md"}));
  EXPECT_EQ(Entries(dir / "g/common"), (std::set<std::string>{"op.txt", "op_check.txt"}));

  RunResult fix = RunScencheckAll(dir.path(), {"--fix", "g"});
  EXPECT_EQ(fix.status, 0) << fix.console;
  EXPECT_NE(fix.console.find("2 scripts checked, 2 scripts mended, 2 faults mended"), std::string::npos)
      << fix.console;
  EXPECT_EQ(ReadBytes(dir / "g/ev01.txt"), "#a\r\n");
  EXPECT_EQ(ReadBytes(dir / "g/common/op.txt"), "#a\r\n");
  for (const char* link : {"g/a_alias.txt", "g/ch1/op.txt"}) {
    struct stat st;
    ASSERT_EQ(lstat((dir / link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
  }
}

struct NamesCase {
  std::string name;
  std::vector<std::string> args;
  std::string output;  // '|' for the walk's separator
  int status;
  std::string only_on = {};  // "native" or "windows"
};

std::string WithSeparators(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '|' ? WalkJoined("", "") : std::string(1, c);
  return out;
}

// dir/a.txt and dir/b.txt are two hard links of one file; link -> dir.
TEST(AllWalk, EachNameOfAScriptIsCheckedOnce) {
  const std::string two = FullWidthLine("dir|a.txt") + FullWidthLine("dir|b.txt") + SummaryLine(2, 2, 2, 0);
  const NamesCase cases[] = {
      {"folder_and_its_script", {"dir", "dir/a.txt", "./dir/a.txt", "dir/"}, two, 1},
      {"hard_links_named", {"dir/a.txt", "dir/b.txt", "dir/a.txt"},
       FullWidthLine("dir/a.txt") + FullWidthLine("dir/b.txt") + SummaryLine(2, 2, 2, 0), 1},
      {"through_a_link_to_the_folder", {"dir", "link/a.txt"}, two, 1, "native"},
      {"in_other_letter_case", {"dir", "DIR\\A.TXT", "Dir\\B.txt"}, two, 1, "windows"},
  };
  for (const NamesCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.only_on.empty() && c.only_on != (OnWindowsLeg() ? "windows" : "native")) continue;
    TempDir dir;
    MakeFiles(dir, {{"dir/a.txt", Sjis(kFault)}});
    ASSERT_EQ(link((dir / "dir/a.txt").c_str(), (dir / "dir/b.txt").c_str()), 0);
    ASSERT_EQ(symlink("dir", (dir / "link").c_str()), 0);
    RunResult result = RunScencheckAll(dir.path(), c.args);
    EXPECT_EQ(result.console, WithSeparators(c.output));
    EXPECT_EQ(result.status, c.status);
    // Each name has its report.
    EXPECT_EQ(Entries(dir / "dir"), (std::set<std::string>{"a.txt", "a_check.txt", "b.txt", "b_check.txt"}));
  }
}

}  // namespace
