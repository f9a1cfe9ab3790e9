#include "task_maker.h"

#include "check_path.h"

namespace {

void Refuse(ScriptTask* task, NotCheckedWhy why) {
  task->item.kind = ItemKind::kNotChecked;
  task->item.why = why;
}

}  // namespace

bool TaskMaker::Make(ScriptTask* task, std::size_t index, TaskPlan* plan) {
  do {
    if (!next_(&task->item)) return false;
  } while (!Fresh(task));
  plan->needs_check = task->item.kind == ItemKind::kScript;
  if (plan->needs_check && reports_wanted_ && !task->item.from_stdin) PlaceReport(task, index, plan);
  return true;
}

// Readies a script's tool path; false for a name already checked. A name
// is its folder and the entry in it as the file system compares names,
// so `dir` and `dir/a.txt` name a.txt once, while two hard links or a
// link beside its file are two names with two reports.
bool TaskMaker::Fresh(ScriptTask* task) {
  if (task->item.kind != ItemKind::kScript) return true;
  // Standard input is no file's name: another PATH may name NAME too.
  if (task->item.from_stdin) return true;
  if (task->item.path.find('\0') != std::string::npos) {
    Refuse(task, NotCheckedWhy::kNameHoldsZero);
    return true;
  }
  if (!naming_.to_tool_path(task->item.path, &task->tool_path)) {
    task->tool_path.clear();
    // Without a report the check needs no tool path: it opens the name itself.
    if (!reports_wanted_) {
      if (!seen_.insert(naming_.name_key(task->item.path)).second) return false;
      LeaveOutIfOutput(task);
      return true;
    }
    Refuse(task, NotCheckedWhy::kNameNotInCodePage);
    return true;
  }
  // The report key is the key of a name for any path, a script's as a report's.
  if (!seen_.insert(naming_.report_key(task->tool_path)).second) return false;
  LeaveOutIfOutput(task);
  return true;
}

// A script the run's output goes into is left out, and no report is named
// for it: nothing of it is read or written.
void TaskMaker::LeaveOutIfOutput(ScriptTask* task) {
  switch (outputs_.Which(task->item.path)) {
    case RunStream::kNone: return;
    case RunStream::kOutput: Refuse(task, NotCheckedWhy::kIsStandardOutput); return;
    case RunStream::kErrors: Refuse(task, NotCheckedWhy::kIsStandardError); return;
    case RunStream::kOutputFile: Refuse(task, NotCheckedWhy::kIsOutputFile); return;
  }
}

// Names the script's report, and puts its check after the last one of the
// same report.
void TaskMaker::PlaceReport(ScriptTask* task, std::size_t index, TaskPlan* plan) {
  char report[kPathSize];
  if (!MakeCheckFilePath(task->tool_path.c_str(), report)) return;  // the check says so
  task->report_path = report;
  auto [it, fresh] = reports_.try_emplace(naming_.report_key(task->report_path), index, task->item.path);
  if (fresh) return;
  plan->after = it->second.first;
  task->shares_with = it->second.second;
  it->second = {index, task->item.path};
}
