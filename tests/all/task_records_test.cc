/*
 * Checks how a finished ScriptTask becomes output records and counts. The tests fill in tasks by
 * hand, without running a check, and PutTaskRecords sends their records to a sink and adds to a
 * Totals. Collect, the sink here, flattens each record to one string, and Line builds the expected
 * string in the same form, so one comparison covers kind, code, position, level, text, path and
 * order. FailureReason is tested by itself, since it puts a failed check and a lost report into
 * one sentence.
 */
#include "task_records.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "catalog.h"

namespace {

// Each record as "KIND CODE LINE:START-END LEVEL TEXT".
class Collect : public RecordSink {
 public:
  // The kind is written as its number and the path follows after an @. The strings hold copies, so
  // they stay valid after the record is gone.
  void Put(const Record& r) override {
    lines.push_back(std::to_string(static_cast<int>(r.kind)) + " " + std::string(r.code) + " " +
                    std::to_string(r.line) + ":" + std::to_string(r.start_column) + "-" +
                    std::to_string(r.end_column) + " " + LevelWord(r.level) + " " + std::string(r.text) +
                    " @" + std::string(r.path));
  }
  std::vector<std::string> lines;
};

// The form must match Collect::Put character for character, because whole strings are compared.
// The span is passed ready made, as "1-4" for start column 1 and end column 4.
std::string Line(RecordKind kind, const char* code, unsigned long long line, const char* span, Level level,
                 const std::string& text, const char* path = "a.txt") {
  return std::to_string(static_cast<int>(kind)) + " " + code + " " + std::to_string(line) + ":" + span + " " +
         LevelWord(level) + " " + text + " @" + path;
}

// The braces set the fields not named here to zero. Piece 0 is the first piece of a line, the one
// for which columns are expected.
Finding FindingAt(FaultKind fault, unsigned long long line, unsigned long long piece, std::size_t end) {
  Finding f{};
  f.fault = fault;
  f.line = line;
  f.piece = piece;
  f.end = end;
  return f;
}

// Left as it is, this task stands for a check that completed: its failure, its lost entries and
// its mend keep their defaults, and each test sets what it needs.
ScriptTask Script() {
  ScriptTask task;
  task.item = WalkItem{ItemKind::kScript, "a.txt", ""};
  return task;
}

// Each failure in words, the system's reason after it where there is one;
// a report's loss names the report and why, and says how to do without.
TEST(FailureReason, TheWordsOfEachFailure) {
  // read_error and report_error hold an errno value, or 0 when the system gave none; report_error
  // can also be one of the kRefused values, which have words of their own. reason leaves out the
  // hint about --no-reports.
  struct Case {
    CheckFailure failure;
    const char* open_reason;
    int read_error;
    bool lost;
    int report_error;
    const char* reason;
  };
  // The hint comes once, at the very end, even when a failed open and a lost report are told
  // together.
  const char kHint[] = "; --no-reports checks without writing reports";
  // A missing reason is treated in two ways: a read error of 0 ends at "read error", while a lost
  // report with 0 says that the system gave no reason. Where both the open and the report failed,
  // the open comes first and a semicolon joins the two.
  const Case cases[] = {
      {CheckFailure::kNone, "", 0, false, 0, ""},
      {CheckFailure::kCannotOpen, "", 0, false, 0, "cannot be opened"},
      {CheckFailure::kCannotOpen, "permission denied", 0, false, 0, "cannot be opened: permission denied"},
      {CheckFailure::kCannotOpen, "permission denied", 0, true, EACCES,
       "cannot be opened: permission denied; the report d/a_check.txt cannot be written: permission denied"},
      {CheckFailure::kReadError, "", 0, false, 0, "read error"},
      {CheckFailure::kReadError, "", EIO, false, 0, "read error: Input/output error"},
      {CheckFailure::kPathTooLong, "", 0, false, 0, "the report path would be longer than 259 bytes"},
      {CheckFailure::kNone, "", 0, true, EACCES, "the report d/a_check.txt cannot be written: permission denied"},
      {CheckFailure::kNone, "", 0, true, EROFS, "the report d/a_check.txt cannot be written: read-only file system"},
      {CheckFailure::kNone, "", 0, true, ENOSPC, "the report d/a_check.txt cannot be written: no space left on device"},
      {CheckFailure::kNone, "", 0, true, EDQUOT, "the report d/a_check.txt cannot be written: disk quota exceeded"},
      {CheckFailure::kNone, "", 0, true, EFBIG,
       "the report d/a_check.txt cannot be written: the file would grow past the size allowed"},
      {CheckFailure::kNone, "", 0, true, 0, "the report d/a_check.txt cannot be written: the system gave no reason"},
      {CheckFailure::kNone, "", 0, true, kRefusedNotRegular, "the report d/a_check.txt cannot be written: not a regular file"},
      {CheckFailure::kNone, "", 0, true, kRefusedReadOnly, "the report d/a_check.txt cannot be written: it is read-only"},
      {CheckFailure::kNone, "", 0, true, kRefusedHeld, "the report d/a_check.txt cannot be written: another run holds it"},
      {CheckFailure::kNone, "", 0, true, kRefusedOtherNames,
       "the report d/a_check.txt cannot be written: it has other names (hard links), which emptying it would empty "
       "too"},
      {CheckFailure::kNone, "", 0, true, kRefusedReplaced,
       "the report d/a_check.txt cannot be written: another file took its place during the run"},
  };
  for (const Case& c : cases) {
    ScriptTask task = Script();
    // The report has a path in all cases, but the words name it just where entries were lost.
    task.report_path = "d/a_check.txt";
    task.failure = c.failure;
    task.open_reason = c.open_reason;
    task.read_error = c.read_error;
    task.entries_lost = c.lost;
    task.report_error = c.report_error;
    EXPECT_EQ(FailureReason(task), c.reason + std::string(c.lost ? kHint : "")) << c.reason;
  }
}

// A script whose report lost entries was read whole: its encoding warning,
// its mend's lines and its findings are listed and counted, and then the
// report's line, which makes it not checked.
TEST(TaskRecords, FindingsOfAScriptWhoseReportWasNotWritten) {
  ScriptTask task = Script();
  task.report_path = "a_check.txt";
  // The verdict differs from the encoding the task holds by default, which is what brings the
  // encoding warning.
  task.verdict = Encoding::kUtf8;
  task.findings = {FindingAt(FaultKind::kCommandFullWidth, 7, 0, 0)};
  task.entries_lost = true;
  task.report_error = EACCES;
  Collect sink;
  Totals totals;
  PutTaskRecords(task, &sink, &totals);
  const FaultInfo& full_width = FaultOf(FaultKind::kCommandFullWidth);
  std::vector<std::string> expected = {
      Line(RecordKind::kEncoding, kCodeEncoding, 0, "0-0", Level::kWarning,
           EncodingWarning(Encoding::kUtf8, task.encoding)),
      Line(RecordKind::kFault, full_width.code, 7, "1-2", LevelOf(full_width.severity), full_width.utf8),
      Line(RecordKind::kNotChecked, kCodeNotChecked, 0, "0-0", Level::kError,
           Say(Msg::kNotChecked, {Say(Msg::kReportNotWritten, {"a_check.txt", Text(Msg::kPermissionDenied)})})),
  };
  EXPECT_EQ(sink.lines, expected);
  // A lost report moves the script from checked to not checked, yet its findings still count: the
  // encoding warning and the one fault make 2. The line about the report is no finding.
  EXPECT_EQ(totals.checked, 0u);
  EXPECT_EQ(totals.with_findings, 1u);
  EXPECT_EQ(totals.findings, 2u);
  EXPECT_EQ(totals.not_checked, 1u);
}

// A script's records come in one order: the shared report, the encoding,
// the mend's lines, then the findings; the shared report and the encoding
// count as findings, a mended fault does not.
TEST(TaskRecords, ScriptRecordsInOrderAndCounted) {
  ScriptTask task = Script();
  task.shares_with = "b.txt";
  task.report_path = "a_check.txt";
  task.verdict = Encoding::kUtf8;
  task.mend.tried = true;
  // With mended set, a note marked kMended is told as done and counted; the other note becomes a
  // warning that its fault was left.
  task.mend.mended = true;
  task.mend.plan.notes = {{2, FaultKind::kCommentFullWidth, MendLeft::kMended},
                          {5, FaultKind::kBlankBeforeCommand, MendLeft::kBlankWithZero}};
  // The three findings try the column rules: end 3 in the first piece gives 1-4, the second piece
  // gives 0-0 whatever its end, and a blank with end 0 gives 1-0. The full-width command in the
  // test above has end 0 too, but gets 1-2.
  task.findings = {FindingAt(FaultKind::kCommandNotAtStart, 5, 0, 3),
                   FindingAt(FaultKind::kCommandFullWidth, 7, 1, 0),
                   FindingAt(FaultKind::kBlankBeforeCommand, 9, 0, 0)};
  Collect sink;
  Totals totals;
  PutTaskRecords(task, &sink, &totals);
  const FaultInfo& not_at_start = FaultOf(FaultKind::kCommandNotAtStart);
  const FaultInfo& full_width = FaultOf(FaultKind::kCommandFullWidth);
  const FaultInfo& blank = FaultOf(FaultKind::kBlankBeforeCommand);
  std::vector<std::string> expected = {
      Line(RecordKind::kSharesReport, kCodeSharesReport, 0, "0-0", Level::kWarning,
           Say(Msg::kSharesReport, {"a_check.txt", "b.txt"})),
      Line(RecordKind::kEncoding, kCodeEncoding, 0, "0-0", Level::kWarning,
           EncodingWarning(Encoding::kUtf8, task.encoding)),
      Line(RecordKind::kMended, kCodeMended, 2, "0-0", Level::kNote, FaultOf(FaultKind::kCommentFullWidth).utf8),
      Line(RecordKind::kNotMended, kCodeNotMended, 5, "0-0", Level::kWarning,
           Say(Msg::kFaultNotMended, {FaultOf(FaultKind::kBlankBeforeCommand).utf8, Text(Msg::kBlankWithZero)})),
      // Columns where the piece's bytes tell them: the first piece only.
      Line(RecordKind::kFault, not_at_start.code, 5, "1-4", LevelOf(not_at_start.severity), not_at_start.utf8),
      Line(RecordKind::kFault, full_width.code, 7, "0-0", LevelOf(full_width.severity), full_width.utf8),
      Line(RecordKind::kFault, blank.code, 9, "1-0", LevelOf(blank.severity), blank.utf8),
  };
  EXPECT_EQ(sink.lines, expected);
  EXPECT_EQ(totals.checked, 1u);
  EXPECT_EQ(totals.with_findings, 1u);
  // One shared report, one encoding warning and three faults make 5; neither of the mend's two
  // lines is added.
  EXPECT_EQ(totals.findings, 5u);
  EXPECT_EQ(totals.mended_scripts, 1u);
  EXPECT_EQ(totals.mended_faults, 1u);
  EXPECT_EQ(totals.not_checked, 0u);
}

// A check that did not complete lists no finding; an item the walk or the
// task maker refused, and a report named as a script, are one line each.
TEST(TaskRecords, WhatWasNotChecked) {
  ScriptTask failed = Script();
  failed.failure = CheckFailure::kReadError;
  failed.shares_with = "b.txt";
  // This finding must not come out: after a read error the list may cover just part of the script.
  failed.findings = {FindingAt(FaultKind::kCommandFullWidth, 1, 0, 0)};
  ScriptTask refused;
  refused.item = WalkItem{ItemKind::kNotChecked, "d", "gone"};
  ScriptTask report;
  report.item = WalkItem{ItemKind::kSkippedReport, "a_check.txt", ""};
  Collect sink;
  Totals totals;
  for (const ScriptTask* task : {&failed, &refused, &report}) PutTaskRecords(*task, &sink, &totals);
  // The failed script gives two lines, the shared report and the read error; the other two tasks
  // give one each.
  ASSERT_EQ(sink.lines.size(), 4u);
  EXPECT_EQ(sink.lines[1], Line(RecordKind::kNotChecked, kCodeNotChecked, 0, "0-0", Level::kError,
                                Say(Msg::kNotChecked, {Text(Msg::kReadError)})));
  EXPECT_EQ(sink.lines[2], Line(RecordKind::kNotChecked, kCodeNotChecked, 0, "0-0", Level::kError,
                                Say(Msg::kNotChecked, {"gone"}), "d"));
  EXPECT_EQ(sink.lines[3], Line(RecordKind::kSkipped, kCodeSkipped, 0, "0-0", Level::kWarning,
                                Text(Msg::kSkippedReport), "a_check.txt"));
  // The failed script and the refused folder count here. The skipped report counts neither as
  // checked nor as not checked.
  EXPECT_EQ(totals.not_checked, 2u);
  EXPECT_EQ(totals.checked, 0u);
  EXPECT_EQ(totals.findings, 1u);  // the shared report's
}

// A refused mend is one error line and hides the notes; every refusal but
// those by design counts as a failed mend. Without --fix mending nothing,
// a note left still shows.
TEST(TaskRecords, RefusedMendsInTheirWords) {
  // The reason is the text expected inside the "not mended" line. Depending on the refusal, the
  // system's words "sys" stand there alone, are set into a longer message, or are not used at all.
  struct Case {
    MendRefusal refusal;
    std::string reason;
    bool by_design;
  } cases[] = {
      {MendRefusal::kReadError, Say(Msg::kReadErrorBecause, {"sys"}), false},
      {MendRefusal::kNotShiftJis, Text(Msg::kNotSavedShiftJis), true},
      {MendRefusal::kLink, "sys", true},
      {MendRefusal::kNoWriteAccess, "sys", false},
      {MendRefusal::kCannotKeep, "sys", false},
      {MendRefusal::kFolderTakesNoFile, Say(Msg::kFolderTakesNoFile, {"sys"}), false},
      {MendRefusal::kCannotWriteNewFile, Say(Msg::kCannotWriteNewFile, {"sys"}), false},
      {MendRefusal::kChangedWhileMended, Text(Msg::kChangedWhileMended), false},
      {MendRefusal::kCannotReplace, Say(Msg::kCannotReplace, {"sys"}), false},
      {MendRefusal::kCannotReopen, Say(Msg::kCannotReopen, {"sys"}), false},
      {MendRefusal::kChangedWhileDiffed, Text(Msg::kChangedWhileDiffed), false},
  };
  for (const Case& c : cases) {
    ScriptTask task = Script();
    task.mend.tried = true;
    // Without the refusal this note would be about a mended fault; it is here to show that a
    // refusal hides it.
    task.mend.plan.notes = {{2, FaultKind::kCommentFullWidth, MendLeft::kMended}};
    task.mend.Refuse(c.refusal, "sys");
    Collect sink;
    Totals totals;
    PutTaskRecords(task, &sink, &totals);
    EXPECT_EQ(sink.lines, std::vector<std::string>{Line(RecordKind::kNotMended, kCodeNotMended, 0, "0-0",
                                                        Level::kError, Say(Msg::kNotMended, {c.reason}))})
        << c.reason;
    EXPECT_EQ(totals.mended_scripts, 0u);
    // A refusal by design is still printed as an error and counted in errors, but not as a failed
    // mend. RefusedByDesign has to agree with that count, so both are checked against the same
    // flag.
    EXPECT_EQ(totals.failed_mends, c.by_design ? 0u : 1u) << c.reason;
    EXPECT_EQ(RefusedByDesign(c.refusal), c.by_design) << c.reason;
    // A script saved clean meanwhile has no finding: the line alone counts.
    EXPECT_EQ(totals.findings, 0u);
    EXPECT_EQ(totals.errors, 1u) << c.reason;
  }
  // Tried but neither mended nor refused: the note marked kMended gives no line, as nothing was
  // written, and the fault left inside a long line still gives its own.
  ScriptTask diffed = Script();
  diffed.mend.tried = true;
  diffed.mend.plan.notes = {{2, FaultKind::kCommentFullWidth, MendLeft::kMended}, {3, FaultKind::kCommentFullWidth, MendLeft::kInsideLongLine}};
  Collect sink;
  Totals totals;
  PutTaskRecords(diffed, &sink, &totals);
  ASSERT_EQ(sink.lines.size(), 1u);
  // Compares the kind at the start of the line. The length of 2 is one digit and the blank after
  // it, so it holds while the number of kNotMended is below 10.
  EXPECT_EQ(sink.lines[0].compare(0, 2, std::to_string(static_cast<int>(RecordKind::kNotMended)) + " "), 0);
}

}  // namespace
