// Makes the run's tasks from the walk: one check per name of a script, as
// the file system compares names, and the report each would write, so that
// two checks of one report are put one after the other. A name the check
// cannot take (a zero byte in it, or with reports a character outside the
// code page) becomes an item not checked.
#ifndef SCENCHECK_ALL_TASK_MAKER_H_
#define SCENCHECK_ALL_TASK_MAKER_H_

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "files.h"
#include "job_runner.h"
#include "run_outputs.h"
#include "script_check.h"
#include "walk.h"

// How this system names files: files.h's functions, or a test's own.
struct FileNaming {
  bool (*to_tool_path)(const std::string& path, std::string* tool_path) = ToToolPath;
  std::string (*report_key)(const std::string& tool_report_path) = ReportKey;
  std::string (*name_key)(const std::string& display_path) = NameKey;
};

class TaskMaker {
 public:
  // next gives the walk's next item, false at its end.
  TaskMaker(std::function<bool(WalkItem*)> next, bool reports, const FileNaming& naming = FileNaming())
      : next_(std::move(next)), reports_wanted_(reports), naming_(naming) {}

  // A script that is one of these is not checked: the run writes into it.
  void LeaveOut(RunOutputs outputs) { outputs_ = std::move(outputs); }

  // Makes the task at index, as RunJobs's produce does; false once the
  // walk is done.
  bool Make(ScriptTask* task, std::size_t index, TaskPlan* plan);

 private:
  bool Fresh(ScriptTask* task);
  void LeaveOutIfOutput(ScriptTask* task);
  void PlaceReport(ScriptTask* task, std::size_t index, TaskPlan* plan);

  std::function<bool(WalkItem*)> next_;
  bool reports_wanted_;
  FileNaming naming_;
  RunOutputs outputs_;
  std::unordered_set<std::string> seen_;
  // By report key: the last task to write that report, and its script.
  std::unordered_map<std::string, std::pair<std::size_t, std::string>> reports_;
};

#endif  // SCENCHECK_ALL_TASK_MAKER_H_
