#include "script_check.h"

#include <memory>
#include <string_view>

#include "files.h"
#include "platform.h"

namespace {

// Under the allocator's threshold for a mapping of its own: a mapping made
// and dropped per script costs every thread of the process a TLB flush.
constexpr std::size_t kBlockSize = 64 * 1024;

// The script as the check reads it, each block fed to the encoding check
// on its way, so that one read serves both.
struct FeedingInput {
  int handle;
  EncodingCheck* encoding;  // null once the encoding was checked
  RunEnd* run_end;          // may be null
  unsigned long long blocks = 0;
};

long ReadFeeding(void* source, char* buffer, std::size_t size) {
  auto* in = static_cast<FeedingInput*>(source);
  // A run that ends stops its checks as a read error would.
  if (in->run_end != nullptr && in->run_end->LostBefore(in->blocks++)) return -1;
  long got = ReadInput(in->handle, buffer, size);
  if (got > 0 && in->encoding != nullptr) {
    FeedEncodingCheck(in->encoding, buffer, static_cast<std::size_t>(got));
  }
  return got;
}

class TaskSink : public FindingSink {
 public:
  void Found(const Finding& finding) override { findings->push_back(finding); }
  std::vector<Finding>* findings = nullptr;
};

// One check per thread, for every script it checks: the check's block is
// too large to take and give back per script (see kBlockSize).
struct ThreadCheck {
  TaskSink sink;
  ScenarioCheck check{nullptr, &sink};
};

ThreadCheck& CheckOfThisThread() {
  thread_local ThreadCheck own;
  return own;
}

void CheckEncoding(const std::string& path, EncodingCheck* check) {
  std::string reason;
  int input = OpenDisplayPath(path, &reason);
  if (input < 0) return;  // the check says why
  std::unique_ptr<char[]> block(new char[kBlockSize]);
  long got;
  while ((got = ReadInput(input, block.get(), kBlockSize)) > 0 && !check->ended) {
    FeedEncodingCheck(check, block.get(), static_cast<std::size_t>(got));
  }
  CloseInput(input);
}

void KeepOutcome(const ScenarioCheck& check, ScriptTask* task) {
  task->failure = check.Failure();
  task->entries_lost = check.EntriesLost();
}

void LeaveOutNotRegular(const std::string& reason, ScriptTask* task) {
  task->item.kind = ItemKind::kNotChecked;
  task->item.why = NotCheckedWhy::kSystem;
  task->item.reason = reason;
}

}  // namespace

void CheckScript(CheckReport report, bool encoding_checked, ScriptTask* task) {
  ThreadCheck& own = CheckOfThisThread();
  own.sink.findings = &task->findings;
  // The report is named from the tool path, as scencheck names it; without
  // a report the path is only a label.
  const std::string& shown = task->tool_path.empty() ? task->item.path : task->tool_path;
  std::string reason;
  // By its display name: on Windows that is its Unicode name.
  int input = OpenDisplayPath(task->item.path, &reason);
  if (input >= 0) {
    FeedingInput in{input, encoding_checked ? nullptr : &task->encoding, task->run_end};
    own.check.Run(shown.c_str(), report, ReadFeeding, &in);
    CloseInput(input);
    KeepOutcome(own.check, task);
  } else if (input == kNotARegularFile) {
    // scencheck's own open would open the device or wait on the FIFO: not
    // a script, so no report either.
    LeaveOutNotRegular(reason, task);
  } else if (report == CheckReport::kWrite) {
    // scencheck's own open fails too, once its report is begun: so the
    // report says what scencheck's says.
    own.check.Run(shown.c_str(), report);
    KeepOutcome(own.check, task);
  } else {
    task->failure = CheckFailure::kCannotOpen;
  }
  own.sink.findings = nullptr;
  if (!encoding_checked) task->verdict = FinishEncodingCheck(&task->encoding);
}

void CheckScriptEncoding(ScriptTask* task) {
  CheckEncoding(task->item.path, &task->encoding);
  task->verdict = FinishEncodingCheck(&task->encoding);
}
