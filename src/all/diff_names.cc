/*
 * Names scripts by their path from the top of the git work tree. OfCurrentFolder resolves the
 * current folder and walks up to the nearest one that holds .git, which top_ keeps. NameOf then
 * resolves a script's own folder and takes the top off its front. With no top, or when either step
 * fails, it falls back to the path it was given, through SlashPath.
 */
#include "diff_names.h"

#include "files.h"

namespace {

// The length of a physical path's root: "/", "C:/", "//server/share".
std::size_t RootLength(const std::string& path) {
  if (path.compare(0, 2, "//") == 0) {
    std::size_t share = path.find('/', 2);
    // In "//server/share/a" the slashes found are at 8 and 14, so the root is the first 14 bytes,
    // with no slash at its end.
    std::size_t end = share == std::string::npos ? share : path.find('/', share + 1);
    return end == std::string::npos ? path.size() : end;
  }
  if (path.size() >= 3 && path[1] == ':' && path[2] == '/') return 3;
  return path.compare(0, 1, "/") == 0 ? 1 : 0;
}

// A folder's entry by a physical path, which ends with `/` only at a root.
std::string EntryOf(const std::string& folder, const char* name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool HoldsGit(const std::string& folder) {
  PathKind kind = StatPath(EntryOf(folder, ".git")).kind;
  return kind == PathKind::kFolder || kind == PathKind::kFile;
}

}  // namespace

std::vector<std::string> FoldersUp(const std::string& folder) {
  const std::size_t root = RootLength(folder);
  std::string at = folder;
  while (at.size() > root && at.back() == '/') at.pop_back();
  std::vector<std::string> folders{at};
  while (at.size() > root) {
    std::size_t slash = at.rfind('/');
    // A slash within the root is no place to cut: in "C:/a" it is at 2, below the root's length of
    // 3, so the result is "C:/" and not "C:".
    at = slash == std::string::npos || slash < root ? at.substr(0, root) : at.substr(0, slash);
    if (at.empty()) break;  // a relative path's last step
    folders.push_back(at);
  }
  return folders;
}

std::string WorkTreeTop(const std::string& folder, const std::function<bool(const std::string&)>& holds_git) {
  for (const std::string& above : FoldersUp(folder)) {
    if (holds_git(above)) return above;
  }
  return "";
}

bool PathFromTop(const std::string& top, const std::string& folder, const std::string& name, std::string* path) {
  if (folder == top) {
    *path = name;
    return true;
  }
  // The slash at the end keeps "/a/bc" from counting as under "/a/b"; a top of "/" gets no second
  // one.
  std::string under = EntryOf(top, "");
  if (folder.size() <= under.size() || folder.compare(0, under.size(), under) != 0) return false;
  *path = EntryOf(folder.substr(under.size()), name.c_str());
  return true;
}

DiffNames DiffNames::OfCurrentFolder() {
  std::string current;
  if (!PhysicalFolder(".", &current)) return DiffNames();
  return DiffNames(WorkTreeTop(current, HoldsGit));
}

std::string DiffNames::NameOf(const std::string& display_path) const {
  if (top_.empty()) return SlashPath(display_path);
  SplitName split = SplitPath(display_path);
  std::string physical;
  std::string from_top;
  if (PhysicalFolder(split.folder, &physical) && PathFromTop(top_, physical, split.name, &from_top)) return from_top;
  return SlashPath(display_path);
}
