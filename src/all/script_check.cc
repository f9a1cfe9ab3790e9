#include "script_check.h"

#include <string_view>

#include "files.h"
#include "platform.h"

namespace {

// The script as the check reads it, each block fed to the encoding check
// on its way, so that one read serves both.
struct FeedingInput {
  int handle;
  EncodingCheck* encoding;
  int read_error;    // why a read failed
  RunEnd* run_end;   // may be null
  unsigned long long blocks = 0;
};

long ReadFeeding(void* source, char* buffer, std::size_t size) {
  auto* in = static_cast<FeedingInput*>(source);
  // A run that ends stops its checks as a read error would.
  if (in->run_end != nullptr && in->run_end->LostBefore(in->blocks++)) return -1;
  long got = ReadInput(in->handle, buffer, size);
  if (got < 0) in->read_error = LastPlatformError();
  if (got > 0) FeedEncodingCheck(in->encoding, buffer, static_cast<std::size_t>(got));
  return got;
}

class TaskSink : public FindingSink {
 public:
  void Found(const Finding& finding) override { findings->push_back(finding); }
  std::vector<Finding>* findings = nullptr;
};

// One check per thread, for every script it checks: the check's block is
// over the allocator's threshold for a mapping of its own, and a mapping
// made and dropped per script costs every thread a TLB flush.
struct ThreadCheck {
  TaskSink sink;
  ScenarioCheck check{nullptr, &sink};
};

ThreadCheck& CheckOfThisThread() {
  thread_local ThreadCheck own;
  return own;
}

// The reader of a script that could not be opened.
long ReadNothing(void* /*source*/, char* /*buffer*/, std::size_t /*size*/) { return -1; }

void KeepOutcome(const ScenarioCheck& check, ScriptTask* task) {
  task->failure = check.Failure();
  task->entries_lost = check.EntriesLost();
  task->report_error = check.ReportError();
}

void LeaveOutNotRegular(const std::string& reason, ScriptTask* task) {
  task->item.kind = ItemKind::kNotChecked;
  task->item.why = NotCheckedWhy::kSystem;
  task->item.reason = reason;
}

// Opens the script: by its display name (on Windows its Unicode name), or
// standard input, read in blocks as a file is.
int OpenScript(const ScriptTask& task, std::string* reason) {
  return task.item.from_stdin ? OpenStandardInput(reason) : OpenDisplayPath(task.item.path, reason);
}

}  // namespace

void CheckScript(CheckReport report, ScriptTask* task) {
  ThreadCheck& own = CheckOfThisThread();
  // A script from standard input has no path to put a report beside.
  if (task->item.from_stdin) report = CheckReport::kNone;
  own.sink.findings = &task->findings;
  // The report is named from the tool path, as scencheck names it; without
  // a report the path is only a label.
  const std::string& shown = task->tool_path.empty() ? task->item.path : task->tool_path;
  std::string reason;
  int input = OpenScript(*task, &reason);
  if (input >= 0) {
    FeedingInput in{input, &task->encoding, 0, task->run_end};
    own.check.Run(shown.c_str(), report, ReadFeeding, &in);
    CloseInput(input);
    KeepOutcome(own.check, task);
    if (task->failure == CheckFailure::kReadError) task->read_error = in.read_error;
  } else if (input == kNotARegularFile) {
    // scencheck's own open would open the device or wait on the FIFO: not
    // a script, so no report either.
    LeaveOutNotRegular(reason, task);
  } else if (report == CheckReport::kWrite) {
    // The report says what scencheck's says of a script it cannot open:
    // begun, and no more. The check is not let open the path itself: what
    // stands there by now may be a FIFO or a device.
    own.check.Run(shown.c_str(), report, ReadNothing, nullptr);
    KeepOutcome(own.check, task);
    if (task->failure == CheckFailure::kReadError) task->failure = CheckFailure::kCannotOpen;
  } else {
    task->failure = CheckFailure::kCannotOpen;
  }
  if (task->failure == CheckFailure::kCannotOpen) task->open_reason = reason;
  own.sink.findings = nullptr;
  task->verdict = FinishEncodingCheck(&task->encoding);
}

bool RefusedByDesign(MendRefusal refusal) {
  return refusal == MendRefusal::kNotShiftJis || refusal == MendRefusal::kLink;
}
