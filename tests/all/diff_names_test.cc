/*
 * Checks how a script's path becomes its name in a diff, relative to the top of its git work tree.
 * FoldersUp, WorkTreeTop and PathFromTop are tried on plain strings, with a lambda answering for
 * the disk, while DiffNames runs on real folders and links in a TempDir.
 */
#include "diff_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "files.h"
#include "test_util.h"

namespace {

// The list starts with the folder itself and ends at its root. A drive root keeps its slash, and a
// server path stops at the share, so "//server" is not listed.
TEST(DiffNames, FoldersUpToTheirRoot) {
  struct Case {
    const char* folder;
    std::vector<std::string> up;
  } cases[] = {
      {"/a/b", {"/a/b", "/a", "/"}},
      {"/a/b/", {"/a/b", "/a", "/"}},
      {"/", {"/"}},
      {"C:/a/b", {"C:/a/b", "C:/a", "C:/"}},
      {"C:/", {"C:/"}},
      {"//server/share/a/b", {"//server/share/a/b", "//server/share/a", "//server/share"}},
      {"//server/share", {"//server/share"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FoldersUp(c.folder), c.up) << c.folder;
}

TEST(DiffNames, TheTopIsTheNearestFolderHoldingGit) {
  const std::set<std::string> with_git = {"/w", "/w/sub/module"};
  auto holds_git = [&](const std::string& folder) { return with_git.count(folder) > 0; };
  EXPECT_EQ(WorkTreeTop("/w/game/ch1", holds_git), "/w");
  EXPECT_EQ(WorkTreeTop("/w", holds_git), "/w");
  EXPECT_EQ(WorkTreeTop("/w/sub/module/game", holds_git), "/w/sub/module");
  EXPECT_EQ(WorkTreeTop("/wx/game", holds_git), "");
  EXPECT_EQ(WorkTreeTop("/", holds_git), "");
  std::vector<std::string> asked;
  WorkTreeTop("C:/x/y", [&](const std::string& folder) {
    asked.push_back(folder);
    return false;
  });
  // Each folder is asked about once, nearest first, and the walk ends at the drive root when none
  // holds git.
  EXPECT_EQ(asked, (std::vector<std::string>{"C:/x/y", "C:/x", "C:/"}));
}

TEST(DiffNames, PathsFromTheTop) {
  struct Case {
    const char* top;
    const char* folder;
    const char* path;  // nullptr: not under the top
  } cases[] = {
      {"/w", "/w", "a.txt"},
      {"/w", "/w/game/ch1", "game/ch1/a.txt"},
      {"/w", "/wx/game", nullptr},  // a name that begins as the top's does
      {"/w", "/", nullptr},
      {"/w/game", "/w", nullptr},
      {"/", "/w/game", "w/game/a.txt"},
      {"C:/w", "C:/w/game", "game/a.txt"},
      {"C:/w", "D:/w/game", nullptr},
      {"C:/", "C:/game", "game/a.txt"},
      {"//server/share", "//server/share/game", "game/a.txt"},
      {"//server/share", "//server/shared/game", nullptr},
  };
  // A root such as "/" already ends in a slash, while "/w" must be followed by one to match, which
  // keeps "/wx/game" out.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.top) + " " + c.folder);
    std::string path;
    bool under = PathFromTop(c.top, c.folder, "a.txt", &path);
    EXPECT_EQ(under, c.path != nullptr);
    // The null check keeps a failed expectation above from comparing a string with a null pointer.
    if (under && c.path != nullptr) {
      EXPECT_EQ(path, c.path);
    }
  }
}

// The folders are found as the system finds them: `..` after a link goes
// up from where the link leads, and a script named through a link is named
// where it is, as git apply takes it.
TEST(DiffNames, ScriptsNamedByTheirFoldersAsTheSystemFindsThem) {
  TempDir dir;
  std::filesystem::create_directories(dir / "w/.git");
  std::filesystem::create_directories(dir / "w/game/ch1");
  std::filesystem::create_directories(dir / "elsewhere/deep");
  std::filesystem::create_directory_symlink(dir / "w/game", dir / "w/alias");
  // This link makes "out/.." mean elsewhere, outside the tree; collapsing the text instead would
  // wrongly give "game/a.txt".
  std::filesystem::create_directory_symlink(dir / "elsewhere/deep", dir / "w/game/out");
  std::string top;
  // The top is resolved too, since the temporary folder may itself be reached through a link.
  ASSERT_TRUE(PhysicalFolder(dir / "w", &top));
  const DiffNames names(top);
  // No a.txt is created: only the folder has to exist for a name to be found.
  EXPECT_EQ(names.NameOf(dir / "w/game/ch1/a.txt"), "game/ch1/a.txt");
  EXPECT_EQ(names.NameOf(dir / "w/game/ch1/../a.txt"), "game/a.txt");
  EXPECT_EQ(names.NameOf(dir / "w/alias/ch1/a.txt"), "game/ch1/a.txt");
  // Outside the tree, or not found: as today, the path as given.
  EXPECT_EQ(names.NameOf(dir / "w/game/out/../a.txt"), dir / "w/game/out/../a.txt");
  EXPECT_EQ(names.NameOf(dir / "w/gone/a.txt"), dir / "w/gone/a.txt");
  EXPECT_EQ(DiffNames().NameOf(dir / "w/game/ch1/a.txt"), dir / "w/game/ch1/a.txt");
}

}  // namespace
