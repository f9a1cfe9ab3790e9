#include "walk.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "task_records.h"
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
    std::string reason = NotCheckedReason(item);
    out.push_back(kind + item.path + (reason.empty() ? "" : " (" + reason + ")"));
  }
  return out;
}

// The PATH of standard input's script is its name alone, never looked up,
// in its place among the others.
TEST(Walk, ScriptFromStandardInputInItsPlace) {
  TempDir d;
  WriteBytes(d / "a.txt", "");
  Walker walker({d / "a.txt", "missing/x_check.txt", d / "a.txt"}, {".txt"}, 1);
  std::vector<std::pair<std::string, bool>> items;
  WalkItem item;
  while (walker.Next(&item)) {
    EXPECT_EQ(item.kind, ItemKind::kScript);
    items.emplace_back(item.path, item.from_stdin);
  }
  EXPECT_EQ(items, (std::vector<std::pair<std::string, bool>>{
                       {d / "a.txt", false}, {"missing/x_check.txt", true}, {d / "a.txt", false}}));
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
  // The report suffix is matched in either letter case, but only before .txt: a_check.ks below is
  // a script like another.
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
  // Names are compared within their folder, not as whole paths: "b" sorts before "b.txt", so b's
  // scripts come first, though '.' (0x2e) is below '/' (0x2f) and whole paths would sort the other
  // way. Z (0x5a) precedes a (0x61), and 0xe3 comes last, as an unsigned byte. Links and the fifo
  // leave no line at all.
  EXPECT_EQ(Walk({g}), (std::vector<std::string>{
                           "S " + g + "/Z.txt", "S " + g + "/a.txt", "S " + g + "/b/c/y.txt",
                           "S " + g + "/b/x.TXT", "S " + g + "/b.txt", "S " + g + "/\xe3.txt"}));
  // The slash given at the end is not doubled in the path that comes out.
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
  // S_Check.TXT is never created, so its R line comes from the name alone. The loop that is passed
  // over in silence inside a folder is a line when named. In the expected list '/' binds tighter
  // than '+', so each reason is simply joined on as part of the name.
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

// The walk as a user whom permission bits bind: this one, or user 65534 in
// a child when this is root, which reads and searches every folder.
std::vector<std::string> WalkBoundByPermissions(const std::vector<std::string>& paths) {
  if (geteuid() != 0) return Walk(paths);
  int fds[2];
  if (pipe(fds) != 0) return {"pipe failed"};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // Groups and gid go before the uid: once setuid has dropped root, the other two calls would be
    // refused.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
    std::string lines;
    for (const std::string& line : Walk(paths)) lines += line + '\n';
    // _exit skips the exit handlers and stream buffers copied from the parent by fork, which would
    // otherwise run or be flushed twice.
    _exit(write(fds[1], lines.data(), lines.size()) == static_cast<ssize_t>(lines.size()) ? 0 : 125);
  }
  // While the parent holds a write end, read never returns 0 and the loop below would not end.
  close(fds[1]);
  std::string lines;
  char block[4096];
  ssize_t got;
  while ((got = read(fds[0], block, sizeof block)) > 0) lines.append(block, static_cast<std::size_t>(got));
  close(fds[0]);
  int status = -1;
  // Waited for only after the pipe is drained, since a child blocked on a full pipe would never
  // exit.
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::vector<std::string> out;
  // Each line ends at its LF: "a\nb\n" gives "a" (start 0, lf 1) and "b" (start 2, lf 3), then no
  // LF is found from 4. A path holding an LF would come out as two lines.
  for (std::size_t start = 0, lf; (lf = lines.find('\n', start)) != std::string::npos; start = lf + 1) {
    out.push_back(lines.substr(start, lf - start));
  }
  return out;
}

// Walked or named, a folder that cannot be read or searched is a line, never
// "no script in this folder" nor silence.
TEST(Walk, FoldersThatCannotBeReadOrSearched) {
  TempDir d;
  // User 65534 has to pass through this folder to reach g.
  ASSERT_EQ(chmod(d.path().c_str(), 0755), 0);
  MakeDirectory(d / "g");
  MakeDirectory(d / "g/locked");
  MakeDirectory(d / "g/unsearchable");
  WriteBytes(d / "g/a.txt", "");
  WriteBytes(d / "g/locked/b.txt", "");
  WriteBytes(d / "g/unsearchable/c.txt", "");
  ASSERT_EQ(chmod((d / "g/locked").c_str(), 0), 0);
  ASSERT_EQ(chmod((d / "g/unsearchable").c_str(), 0644), 0);  // listed, no entry examined
  std::vector<std::string> got =
      WalkBoundByPermissions({d / "g", d / "g/locked", d / "g/unsearchable", d / "g/unsearchable/c.txt"});
  ASSERT_EQ(chmod((d / "g/locked").c_str(), 0700), 0);
  ASSERT_EQ(chmod((d / "g/unsearchable").c_str(), 0700), 0);
  const std::string unreadable = " (cannot read the folder: permission denied)";
  const std::string unsearchable = " (cannot search the folder: permission denied)";
  // The first path gives three lines; the two folders then appear again because they are also
  // named. A file named inside the unsearchable folder gets the bare reason, without the words
  // about a folder.
  EXPECT_EQ(got, (std::vector<std::string>{
                     "S " + d / "g/a.txt", "N " + d / "g/locked" + unreadable,
                     "N " + d / "g/unsearchable" + unsearchable, "N " + d / "g/locked" + unreadable,
                     "N " + d / "g/unsearchable" + unsearchable,
                     "N " + d / "g/unsearchable/c.txt (permission denied)"}));
}

// An entry whose path runs past PATH_MAX cannot be examined: it may be a
// script or a folder of scripts, so it is a line, unless its name is hidden
// and no script's.
TEST(Walk, EntriesPastThePathLimit) {
  TempDir d;
  const std::size_t deepest = 4090;  // a path of 4096 bytes is too long
  // The 1 is the slash between the two parts: with a d.path() of 20 bytes the tree gets 4069, and
  // 20 + 1 + 4069 = 4090. A slash and the five bytes of "ddddd" or "z.txt" then make exactly 4096.
  DeepTree tree(d.path(), deepest - d.path().size() - 1);
  tree.MakeFolder("ddddd");
  tree.MakeFolder(".hidden");
  tree.Write(".h.txt", "");
  tree.Write("z.txt", "");
  tree.Write("a", "");  // 4092 bytes: examined, and no script
  WriteBytes(d / (tree.top() + "/a.txt"), "");
  std::string bottom = d / tree.deepest();
  ASSERT_EQ(bottom.size(), deepest);
  const std::string too_long = " (the name is too long)";
  // z.txt is there twice, once met in the walk and once named. .hidden has no line, while .h.txt
  // has one for its extension.
  EXPECT_EQ(Walk({d / tree.top(), bottom + "/z.txt"}),
            (std::vector<std::string>{"S " + d / (tree.top() + "/a.txt"), "N " + bottom + "/.h.txt" + too_long,
                                      "N " + bottom + "/ddddd" + too_long, "N " + bottom + "/z.txt" + too_long,
                                      "N " + bottom + "/z.txt" + too_long}));
}

}  // namespace
