#include "script_check.h"

#include <memory>
#include <string_view>

#include "catalog.h"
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
};

long ReadFeeding(void* source, char* buffer, std::size_t size) {
  auto* in = static_cast<FeedingInput*>(source);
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

void Line(RecordSink* sink, RecordKind kind, const std::string& path, unsigned long long line,
          Severity severity, const char* code, std::string_view text) {
  sink->Put(Record{kind, path, line, LevelOf(severity), code, text});
}

// A fault's columns, where its piece's bytes tell them: every fault's bytes
// start the line, and a mark is one character, a space one byte. A later
// piece's columns would need the bytes before it.
void SetColumns(const Finding& finding, Record* record) {
  if (finding.piece != 0 || finding.begin != 0) return;
  record->start_column = 1;
  switch (finding.fault) {
    case FaultKind::kCommentFullWidth:
    case FaultKind::kCommandFullWidth: record->end_column = 2; break;
    case FaultKind::kCommandNotAtStart: record->end_column = finding.end + 1; break;
    case FaultKind::kBlankBeforeCommand: break;  // the command line, to its end
  }
}

// The check's findings as records.
void EmitFindings(RecordSink* sink, const ScriptTask& task, unsigned long long* count) {
  for (const Finding& finding : task.findings) {
    const FaultInfo& fault = FaultOf(finding.fault);
    Record record{RecordKind::kFault, task.item.path, finding.line, LevelOf(fault.severity), fault.code, fault.utf8};
    SetColumns(finding, &record);
    sink->Put(record);
    ++*count;
  }
}

// Why the mend left a fault, in words.
std::string LeftText(MendLeft left) {
  switch (left) {
    case MendLeft::kMended: break;
    case MendLeft::kInsideLongLine: return Text(Msg::kInsideLongLine);
    case MendLeft::kBlankInLongLine: return Text(Msg::kBlankInLongLine);
    case MendLeft::kBlankWithZero: return Text(Msg::kBlankWithZero);
  }
  return "";
}

// The mend's lines: each fault mended, each left and why, or why the
// script was not mended at all.
void EmitMend(RecordSink* sink, const ScriptTask& task, Totals* totals) {
  const MendOutcome& mend = task.mend;
  const std::string& path = task.item.path;
  if (!mend.tried) return;
  if (!mend.refused.empty()) {
    Line(sink, RecordKind::kNotMended, path, 0, Severity::kError, kCodeNotMended, Say(Msg::kNotMended, {mend.refused}));
    return;
  }
  unsigned long long mended = 0;
  for (const MendNote& note : mend.plan.notes) {
    if (note.left != MendLeft::kMended) {
      Line(sink, RecordKind::kNotMended, path, note.line, Severity::kWarning, kCodeNotMended,
           Say(Msg::kFaultNotMended, {FaultOf(note.fault).utf8, LeftText(note.left)}));
    } else if (mend.mended) {
      sink->Put(Record{RecordKind::kMended, path, note.line, Level::kNote, kCodeMended, FaultOf(note.fault).utf8});
      ++mended;
    }
  }
  if (mended > 0) {
    ++totals->mended_scripts;
    totals->mended_faults += mended;
  }
}

void NotChecked(RecordSink* sink, const std::string& path, const std::string& reason, Totals* totals) {
  Line(sink, RecordKind::kNotChecked, path, 0, Severity::kError, kCodeNotChecked, Say(Msg::kNotChecked, {reason}));
  ++totals->not_checked;
}

}  // namespace

std::string FailureReason(CheckFailure failure, bool entries_lost) {
  std::string reason;
  switch (failure) {
    case CheckFailure::kNone: break;
    case CheckFailure::kNoFileName:
    case CheckFailure::kCannotOpen: reason = Text(Msg::kCannotBeOpened); break;
    case CheckFailure::kReadError: reason = Text(Msg::kReadError); break;
    case CheckFailure::kPathTooLong: reason = Text(Msg::kReportPathTooLong); break;
  }
  if (entries_lost) reason = reason.empty() ? Text(Msg::kEntriesLost) : Say(Msg::kAndEntriesLost, {reason});
  return reason;
}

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
    FeedingInput in{input, encoding_checked ? nullptr : &task->encoding};
    own.check.Run(shown.c_str(), report, ReadFeeding, &in);
    CloseInput(input);
    task->not_checked = FailureReason(own.check.Failure(), own.check.EntriesLost());
  } else if (report == CheckReport::kWrite) {
    // scencheck's own open fails too, once its report is begun: so the
    // report says what scencheck's says.
    own.check.Run(shown.c_str(), report);
    task->not_checked = FailureReason(own.check.Failure(), own.check.EntriesLost());
  } else {
    task->not_checked = FailureReason(CheckFailure::kCannotOpen, false);
  }
  own.sink.findings = nullptr;
  if (!encoding_checked) task->verdict = FinishEncodingCheck(&task->encoding);
}

void CheckScriptEncoding(ScriptTask* task) {
  CheckEncoding(task->item.path, &task->encoding);
  task->verdict = FinishEncodingCheck(&task->encoding);
}

void EmitTask(RecordSink* sink, ScriptTask* task, Totals* totals) {
  const std::string& path = task->item.path;
  switch (task->item.kind) {
    case ItemKind::kNotChecked:
      NotChecked(sink, path, task->item.reason, totals);
      return;
    case ItemKind::kSkippedReport:
      Line(sink, RecordKind::kSkipped, path, 0, Severity::kWarning, kCodeSkipped,
           Text(Msg::kSkippedReport));
      return;
    case ItemKind::kScript:
      break;
  }
  // One of the two reports is lost, so the line counts as a finding.
  unsigned long long count = 0;
  if (!task->shares_with.empty()) {
    ++count;
    std::string text = Say(Msg::kSharesReport, {ToDisplayPath(task->report_path), task->shares_with});
    Line(sink, RecordKind::kSharesReport, path, 0, Severity::kWarning, kCodeSharesReport, text);
  }
  if (!task->not_checked.empty()) {
    totals->findings += count;
    EmitMend(sink, *task, totals);
    NotChecked(sink, path, task->not_checked, totals);
    return;
  }
  if (task->verdict != Encoding::kShiftJis) {
    Line(sink, RecordKind::kEncoding, path, 0, Severity::kWarning, kCodeEncoding,
         EncodingWarning(task->verdict, task->encoding));
    ++count;
  }
  EmitMend(sink, *task, totals);
  EmitFindings(sink, *task, &count);
  totals->findings += count;
  ++totals->checked;
  if (count > 0) ++totals->with_findings;
}
