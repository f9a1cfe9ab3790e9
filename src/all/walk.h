// Turns the PATHs given into the scripts to check, in order: each PATH as
// given, and a folder depth first, each folder's entries sorted by the bytes
// of their names. Only one folder's names are held per level of depth. No
// link in a folder is followed; whatever cannot be listed or examined is an
// item not checked, since it may hold scripts.
#ifndef SCENCHECK_ALL_WALK_H_
#define SCENCHECK_ALL_WALK_H_

#include <cstddef>
#include <string>
#include <vector>

#include "files.h"

enum class ItemKind {
  kScript,         // to be checked
  kNotChecked,     // reason says why
  kSkippedReport,  // a check report named as a script
};

// Why an item is not checked: the system's reason, or one of the cases
// the front end words.
enum class NotCheckedWhy {
  kSystem,             // reason holds the system's words
  kNotFileOrFolder,    // a PATH that is neither
  kNoScriptInFolder,   // a PATH, a folder, that holds no script
  kNameHoldsZero,      // the task maker's: a name no system opens
  kNameNotInCodePage,  // the task maker's: a name the report cannot be named from
  kIsStandardOutput,   // the task maker's: the file the run's standard output goes to
  kIsStandardError,    // the task maker's: the same for standard error
  kIsOutputFile,       // the task maker's: the same for --output-file's
};

struct WalkItem {
  ItemKind kind;
  std::string path;    // display path, as given or found
  std::string reason;  // with kSystem
  NotCheckedWhy why = NotCheckedWhy::kSystem;
  // The script is standard input, path the name it is listed and checked
  // as; it has no report.
  bool from_stdin = false;
};

// Whether a name in a folder is a script: it ends in one of extensions
// (ASCII case ignored) and is not a report.
bool IsScriptName(const std::string& name, const std::vector<std::string>& extensions);
// Whether a path names a check report, "*_check.txt", case ignored.
bool IsReportName(const std::string& path);

class Walker {
 public:
  // The PATH at stdin_path, if any, names the script read from standard
  // input: it is given as it is, never looked up.
  Walker(std::vector<std::string> paths, std::vector<std::string> extensions,
         std::size_t stdin_path = static_cast<std::size_t>(-1));
  // The next item, or false when every PATH is done.
  bool Next(WalkItem* item);

 private:
  struct Frame {
    std::string path;
    std::vector<FolderEntry> entries;  // sorted
    std::size_t next = 0;
  };
  bool StartPath(const std::string& path, WalkItem* item);
  bool EnterFolder(const std::string& path, WalkItem* item);

  std::vector<std::string> paths_;
  std::vector<std::string> extensions_;
  std::size_t stdin_path_;
  std::size_t next_path_ = 0;
  std::vector<Frame> stack_;
  std::string folder_path_;     // the PATH being walked, a folder
  bool folder_had_script_ = false;
};

#endif  // SCENCHECK_ALL_WALK_H_
