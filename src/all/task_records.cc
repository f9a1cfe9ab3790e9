#include "task_records.h"

#include <string_view>

#include "catalog.h"
#include "files.h"
#include "platform.h"
#include "system_reason.h"

namespace {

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
void PutFindings(const ScriptTask& task, RecordSink* sink, unsigned long long* count) {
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

// A fault the mend left, and why.
std::string NotMendedText(const MendNote& note) {
  return Say(Msg::kFaultNotMended, {FaultOf(note.fault).utf8, LeftText(note.left)});
}

// Why a mend left its script as it is, in one error line, counted as a
// failed mend unless the mend leaves such a script by design.
void PutRefusal(const ScriptTask& task, RecordSink* sink, Totals* totals) {
  const MendOutcome& mend = task.mend;
  Line(sink, RecordKind::kNotMended, task.item.path, 0, Severity::kError, kCodeNotMended,
       Say(Msg::kNotMended, {RefusalReason(mend.refused, mend.reason)}));
  if (!RefusedByDesign(mend.refused)) ++totals->failed_mends;
}

// With --diff, the note that --fix would not write a script whose diff is
// shown.
void PutFixRefusal(const ScriptTask& task, RecordSink* sink) {
  const MendOutcome& mend = task.mend;
  if (mend.fix_refusal == MendRefusal::kNone) return;
  std::string text = Say(Msg::kFixWillNotWrite, {RefusalReason(mend.fix_refusal, mend.fix_reason)});
  sink->Put(Record{RecordKind::kNotMended, task.item.path, 0, Level::kNote, kCodeNotMended, text});
}

// The mend's lines: each fault mended, each left and why, or why the
// script was not mended at all.
void PutMend(const ScriptTask& task, RecordSink* sink, Totals* totals) {
  const MendOutcome& mend = task.mend;
  const std::string& path = task.item.path;
  if (!mend.tried) return;
  if (mend.Refused()) {
    PutRefusal(task, sink, totals);
    return;
  }
  PutFixRefusal(task, sink);
  unsigned long long mended = 0;
  for (const MendNote& note : mend.plan.notes) {
    if (note.left != MendLeft::kMended) {
      Line(sink, RecordKind::kNotMended, path, note.line, Severity::kWarning, kCodeNotMended, NotMendedText(note));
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

void PutNotChecked(const std::string& path, const std::string& reason, RecordSink* sink, Totals* totals) {
  Line(sink, RecordKind::kNotChecked, path, 0, Severity::kError, kCodeNotChecked, Say(Msg::kNotChecked, {reason}));
  ++totals->not_checked;
}

// A script's records: the lines about it, its mend's, its findings. A
// script whose report lost entries was read whole: its findings are listed
// and counted, and the line about its report makes it not checked.
void PutScript(const ScriptTask& task, RecordSink* sink, Totals* totals) {
  const std::string& path = task.item.path;
  // One of the two reports is lost, so the line counts as a finding.
  unsigned long long count = 0;
  if (!task.shares_with.empty()) {
    ++count;
    std::string text = Say(Msg::kSharesReport, {ToDisplayPath(task.report_path), task.shares_with});
    Line(sink, RecordKind::kSharesReport, path, 0, Severity::kWarning, kCodeSharesReport, text);
  }
  if (task.failure != CheckFailure::kNone) {
    totals->findings += count;
    PutMend(task, sink, totals);
    PutNotChecked(path, FailureReason(task), sink, totals);
    return;
  }
  if (task.verdict != Encoding::kShiftJis) {
    Line(sink, RecordKind::kEncoding, path, 0, Severity::kWarning, kCodeEncoding,
         EncodingWarning(task.verdict, task.encoding));
    ++count;
  }
  PutMend(task, sink, totals);
  PutFindings(task, sink, &count);
  totals->findings += count;
  if (count > 0) ++totals->with_findings;
  if (task.entries_lost) {
    PutNotChecked(path, FailureReason(task), sink, totals);
  } else {
    ++totals->checked;
  }
}

// Why the report of a task lost entries, with the hint that a run may do
// without reports; after the check's own failure when there is one.
std::string ReportReason(const ScriptTask& task, const std::string& failure) {
  const std::string report = ToDisplayPath(task.report_path);
  const std::string why = PlatformReason(task.report_error);
  if (failure.empty()) return Say(Msg::kReportNotWritten, {report, why});
  return Say(Msg::kAndReportNotWritten, {failure, report, why});
}

// Why the check itself failed, with the system's reason where it gave one.
std::string CheckFailureReason(const ScriptTask& task) {
  switch (task.failure) {
    case CheckFailure::kNone: break;
    case CheckFailure::kNoFileName: return Text(Msg::kCannotBeOpened);
    case CheckFailure::kCannotOpen:
      return task.open_reason.empty() ? Text(Msg::kCannotBeOpened)
                                      : Say(Msg::kCannotBeOpenedBecause, {task.open_reason});
    case CheckFailure::kReadError:
      return task.read_error == 0 ? Text(Msg::kReadError)
                                  : Say(Msg::kReadErrorBecause, {PlatformReason(task.read_error)});
    case CheckFailure::kPathTooLong: return Text(Msg::kReportPathTooLong);
  }
  return "";
}

}  // namespace

std::string PlatformReason(int code) {
  switch (code) {
    case 0: return Text(Msg::kNoReasonGiven);
    case kRefusedNotRegular: return Text(Msg::kNotRegularFile);
    case kRefusedReadOnly: return Text(Msg::kReportReadOnly);
    case kRefusedHeld: return Text(Msg::kReportHeld);
    case kRefusedOtherNames: return Text(Msg::kReportOtherNames);
    case kRefusedReplaced: return Text(Msg::kReportReplaced);
    default: return SystemReason(code);
  }
}

std::string FailureReason(const ScriptTask& task) {
  std::string reason = CheckFailureReason(task);
  return task.entries_lost ? ReportReason(task, reason) : reason;
}

std::string NotCheckedReason(const WalkItem& item) {
  switch (item.why) {
    case NotCheckedWhy::kSystem: break;
    case NotCheckedWhy::kNotFileOrFolder: return Text(Msg::kNotFileOrFolder);
    case NotCheckedWhy::kNoScriptInFolder: return Text(Msg::kNoScriptInFolder);
    case NotCheckedWhy::kNameHoldsZero: return Text(Msg::kNameHoldsZero);
    case NotCheckedWhy::kNameNotInCodePage: return Text(Msg::kNameNotInCodePage);
    case NotCheckedWhy::kIsStandardOutput: return Text(Msg::kIsStandardOutput);
    case NotCheckedWhy::kIsStandardError: return Text(Msg::kIsStandardError);
    case NotCheckedWhy::kIsOutputFile: return Text(Msg::kIsOutputFile);
  }
  return item.reason;
}

std::string RefusalReason(MendRefusal refusal, const std::string& reason) {
  switch (refusal) {
    case MendRefusal::kNone: break;
    case MendRefusal::kReadError: return reason.empty() ? Text(Msg::kReadError) : Say(Msg::kReadErrorBecause, {reason});
    case MendRefusal::kNotShiftJis: return Text(Msg::kNotSavedShiftJis);
    case MendRefusal::kLink:
    case MendRefusal::kNoWriteAccess:
    case MendRefusal::kCannotKeep: return reason;
    case MendRefusal::kFolderTakesNoFile: return Say(Msg::kFolderTakesNoFile, {reason});
    case MendRefusal::kCannotWriteNewFile: return Say(Msg::kCannotWriteNewFile, {reason});
    case MendRefusal::kChangedWhileMended: return Text(Msg::kChangedWhileMended);
    case MendRefusal::kCannotReplace: return Say(Msg::kCannotReplace, {reason});
    case MendRefusal::kCannotReopen: return Say(Msg::kCannotReopen, {reason});
    case MendRefusal::kChangedWhileDiffed: return Text(Msg::kChangedWhileDiffed);
  }
  return "";
}

namespace {

// Counts the error lines it passes on.
class ErrorCounter : public RecordSink {
 public:
  ErrorCounter(RecordSink* sink, Totals* totals) : sink_(sink), totals_(totals) {}
  void Put(const Record& record) override {
    if (record.level == Level::kError) ++totals_->errors;
    if (record.level == Level::kWarning) ++totals_->warnings;
    sink_->Put(record);
  }

 private:
  RecordSink* sink_;
  Totals* totals_;
};

}  // namespace

void PutTaskRecords(const ScriptTask& task, RecordSink* sink, Totals* totals) {
  ErrorCounter counted(sink, totals);
  switch (task.item.kind) {
    case ItemKind::kNotChecked:
      PutNotChecked(task.item.path, NotCheckedReason(task.item), &counted, totals);
      return;
    case ItemKind::kSkippedReport:
      Line(&counted, RecordKind::kSkipped, task.item.path, 0, Severity::kWarning, kCodeSkipped,
           Text(Msg::kSkippedReport));
      return;
    case ItemKind::kScript:
      PutScript(task, &counted, totals);
      return;
  }
}
