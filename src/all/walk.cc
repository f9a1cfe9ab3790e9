/*
 * Turns a list of paths into a stream of items, one for each call of Next that returns true, by a
 * depth-first walk. The walk's place is kept in a stack of folder frames, so a folder is listed
 * only when the walk reaches it. While the stack is empty, Next takes the next path, and StartPath
 * either gives an item at once or pushes the folder's frame. The named folder and whether it gave
 * an item are kept between calls, to report a folder without scripts once its frames are used up.
 */
#include "walk.h"

#include <algorithm>
#include <utility>

namespace {

constexpr char kReportSuffix[] = "_check.txt";

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithIgnoringCase(const std::string& text, const std::string& suffix) {
  // Must come before the subtraction, which is unsigned and would wrap for a text shorter than the
  // suffix.
  if (suffix.size() > text.size()) return false;
  std::size_t start = text.size() - suffix.size();
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (AsciiLower(text[start + i]) != AsciiLower(suffix[i])) return false;
  }
  return true;
}

WalkItem NotChecked(const std::string& path, const std::string& reason) {
  return {ItemKind::kNotChecked, path, reason};
}

WalkItem NotChecked(const std::string& path, NotCheckedWhy why) {
  return {ItemKind::kNotChecked, path, "", why};
}

}  // namespace

bool IsReportName(const std::string& path) { return EndsWithIgnoringCase(path, kReportSuffix); }

bool IsScriptName(const std::string& name, const std::vector<std::string>& extensions) {
  // Comes first because a report's name can also end in a script extension: with `.txt` among
  // them, `a_check.txt` would match below.
  if (IsReportName(name)) return false;
  return std::any_of(extensions.begin(), extensions.end(),
                     [&](const std::string& ext) { return EndsWithIgnoringCase(name, ext); });
}

Walker::Walker(std::vector<std::string> paths, std::vector<std::string> extensions, std::size_t stdin_path)
    : paths_(std::move(paths)), extensions_(std::move(extensions)), stdin_path_(stdin_path) {}

bool Walker::EnterFolder(const std::string& path, WalkItem* item) {
  Frame frame;
  frame.path = path;
  std::string reason;
  if (!ListFolder(path, &frame.entries, &reason)) {
    *item = NotChecked(path, reason);
    return false;
  }
  // Sorted by name, so that the order of items does not hang on the order ListFolder gives.
  std::sort(frame.entries.begin(), frame.entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  stack_.push_back(std::move(frame));
  return true;
}

// Starts on a PATH; true when that gave an item at once.
bool Walker::StartPath(const std::string& path, WalkItem* item) {
  // Reports go by name: one named may not be made yet, by an earlier check.
  if (IsReportName(path)) {
    *item = {ItemKind::kSkippedReport, path, ""};
    return true;
  }
  PathFacts facts = StatPath(path);
  switch (facts.kind) {
    case PathKind::kMissing:
      *item = NotChecked(path, facts.reason);
      return true;
    case PathKind::kOther:
      *item = NotChecked(path, NotCheckedWhy::kNotFileOrFolder);
      return true;
    case PathKind::kFile:
      *item = {ItemKind::kScript, path, ""};
      return true;
    case PathKind::kFolder:
      folder_path_ = path;
      folder_had_script_ = false;
      if (EnterFolder(path, item)) return false;
      // The failed listing has already filled the item; a path left here would make Next add a
      // second one, for no script.
      folder_path_.clear();
      return true;
  }
  return false;
}

bool Walker::Next(WalkItem* item) {
  for (;;) {
    if (stack_.empty()) {
      if (!folder_path_.empty()) {
        std::string done = std::move(folder_path_);
        // Cleared before returning, so that the folder is reported at most once.
        folder_path_.clear();
        if (!folder_had_script_) {
          *item = NotChecked(done, NotCheckedWhy::kNoScriptInFolder);
          return true;
        }
      }
      if (next_path_ == paths_.size()) return false;
      // Compared by index and ahead of StartPath, so this path is neither looked up nor tested as
      // a report's name.
      if (next_path_ == stdin_path_) {
        *item = {ItemKind::kScript, paths_[next_path_++], "", NotCheckedWhy::kSystem, true};
        return true;
      }
      if (StartPath(paths_[next_path_++], item)) return true;
      continue;
    }
    Frame& top = stack_.back();
    if (top.next == top.entries.size()) {
      stack_.pop_back();
      continue;
    }
    // Moves on before a subfolder is entered, so the parent resumes after it: `a.txt`, `b/`,
    // `c.txt` gives what is in `b` between the two files.
    const FolderEntry& entry = top.entries[top.next++];
    std::string path = JoinPath(top.path, entry.name);
    bool hidden = entry.name[0] == '.';
    switch (entry.kind) {
      case EntryKind::kSkipped:
        continue;
      case EntryKind::kFolder:
        if (hidden) continue;
        // On success the new frame is on top and the loop goes on in it; on failure the item says
        // why, and the next call resumes with the siblings.
        if (EnterFolder(path, item)) continue;
        break;
      case EntryKind::kFile:
        if (!IsScriptName(entry.name, extensions_)) continue;
        *item = {ItemKind::kScript, path, ""};
        break;
      case EntryKind::kDevice:
        // Not a script, though its name may say so; it is never opened.
        if (!IsScriptName(entry.name, extensions_)) continue;
        *item = NotChecked(path, entry.reason);
        break;
      case EntryKind::kUnknown:
        // A script, or a folder of scripts, for all the walk knows; only a
        // hidden name no script has can be neither.
        if (hidden && !IsScriptName(entry.name, extensions_)) continue;
        *item = NotChecked(path, entry.reason);
        break;
    }
    folder_had_script_ = true;  // or said why not; "no script" would mislead
    return true;
  }
}
