// The names a diff gives its scripts. In a git work tree (the nearest
// folder at or above the current one that holds `.git`: a folder, or a file
// for a linked worktree or a submodule) they are paths from the tree's top,
// as git diff writes them, so that git apply takes the patch at the top and
// in each folder of the tree for the scripts under it. Elsewhere, and for a
// script outside the tree, they are the path as given or found, as patch
// -p1 reads it in the folder the run started in. git is not run.
//
// Folders are compared physically (files.h's PhysicalFolder): links and
// ".." resolved, as git finds its own top from the physical current folder
// and refuses to patch beyond a link.
#ifndef SCENCHECK_ALL_DIFF_NAMES_H_
#define SCENCHECK_ALL_DIFF_NAMES_H_

#include <functional>
#include <string>
#include <utility>
#include <vector>

// A physical folder and those above it up to its root, nearest first:
// "/a/b", "/a", "/"; "C:/a", "C:/"; "//server/share/a", "//server/share".
std::vector<std::string> FoldersUp(const std::string& folder);

// The nearest of FoldersUp(folder) that holds_git, "" when none does.
std::string WorkTreeTop(const std::string& folder, const std::function<bool(const std::string&)>& holds_git);

// The path of name in folder from top, `/` between its steps, both folders
// physical: false when folder is neither top nor under it.
bool PathFromTop(const std::string& top, const std::string& folder, const std::string& name, std::string* path);

class DiffNames {
 public:
  // Outside a work tree.
  DiffNames() = default;
  // In the work tree whose physical top this is.
  explicit DiffNames(std::string top) : top_(std::move(top)) {}

  // The names of a run in the current folder, its work tree found through
  // the file system.
  static DiffNames OfCurrentFolder();

  // The path a diff names a script by, as PatchName (unified_diff.h) takes
  // it.
  std::string NameOf(const std::string& display_path) const;

 private:
  std::string top_;  // "" outside a work tree
};

#endif  // SCENCHECK_ALL_DIFF_NAMES_H_
