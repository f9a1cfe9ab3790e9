#include "task_records.h"

#include <string_view>

#include "catalog.h"
#include "files.h"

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

// The mend's lines: each fault mended, each left and why, or why the
// script was not mended at all.
void PutMend(const ScriptTask& task, RecordSink* sink, Totals* totals) {
  const MendOutcome& mend = task.mend;
  const std::string& path = task.item.path;
  if (!mend.tried) return;
  if (mend.Refused()) {
    Line(sink, RecordKind::kNotMended, path, 0, Severity::kError, kCodeNotMended,
         Say(Msg::kNotMended, {RefusalReason(mend)}));
    return;
  }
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

// A script's records: the lines about it, its mend's, its findings.
void PutScript(const ScriptTask& task, RecordSink* sink, Totals* totals) {
  const std::string& path = task.item.path;
  // One of the two reports is lost, so the line counts as a finding.
  unsigned long long count = 0;
  if (!task.shares_with.empty()) {
    ++count;
    std::string text = Say(Msg::kSharesReport, {ToDisplayPath(task.report_path), task.shares_with});
    Line(sink, RecordKind::kSharesReport, path, 0, Severity::kWarning, kCodeSharesReport, text);
  }
  if (task.NotChecked()) {
    totals->findings += count;
    PutMend(task, sink, totals);
    PutNotChecked(path, FailureReason(task.failure, task.entries_lost), sink, totals);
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
  ++totals->checked;
  if (count > 0) ++totals->with_findings;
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

std::string NotCheckedReason(const WalkItem& item) {
  switch (item.why) {
    case NotCheckedWhy::kSystem: break;
    case NotCheckedWhy::kNotFileOrFolder: return Text(Msg::kNotFileOrFolder);
    case NotCheckedWhy::kNoScriptInFolder: return Text(Msg::kNoScriptInFolder);
    case NotCheckedWhy::kNameHoldsZero: return Text(Msg::kNameHoldsZero);
    case NotCheckedWhy::kNameNotInCodePage: return Text(Msg::kNameNotInCodePage);
    case NotCheckedWhy::kIsStandardOutput: return Text(Msg::kIsStandardOutput);
    case NotCheckedWhy::kIsStandardError: return Text(Msg::kIsStandardError);
  }
  return item.reason;
}

std::string RefusalReason(const MendOutcome& mend) {
  switch (mend.refused) {
    case MendRefusal::kNone: break;
    case MendRefusal::kReadError: return Text(Msg::kReadError);
    case MendRefusal::kNotShiftJis: return Text(Msg::kNotSavedShiftJis);
    case MendRefusal::kCannotKeep: return mend.reason;
    case MendRefusal::kFolderTakesNoFile: return Say(Msg::kFolderTakesNoFile, {mend.reason});
    case MendRefusal::kCannotWriteNewFile: return Text(Msg::kCannotWriteNewFile);
    case MendRefusal::kChangedWhileMended: return Text(Msg::kChangedWhileMended);
    case MendRefusal::kCannotReplace: return Say(Msg::kCannotReplace, {mend.reason});
    case MendRefusal::kCannotReopen: return Say(Msg::kCannotReopen, {mend.reason});
    case MendRefusal::kChangedWhileDiffed: return Text(Msg::kChangedWhileDiffed);
  }
  return "";
}

void PutTaskRecords(const ScriptTask& task, RecordSink* sink, Totals* totals) {
  switch (task.item.kind) {
    case ItemKind::kNotChecked:
      PutNotChecked(task.item.path, NotCheckedReason(task.item), sink, totals);
      return;
    case ItemKind::kSkippedReport:
      Line(sink, RecordKind::kSkipped, task.item.path, 0, Severity::kWarning, kCodeSkipped,
           Text(Msg::kSkippedReport));
      return;
    case ItemKind::kScript:
      PutScript(task, sink, totals);
      return;
  }
}
