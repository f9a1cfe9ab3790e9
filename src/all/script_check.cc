#include "script_check.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "check_process.h"
#include "files.h"
#include "line_map.h"
#include "messages.h"
#include "platform.h"
#include "report_reader.h"

namespace {

// Enough of the console's end for its failure lines.
constexpr std::size_t kTailSize = 512;
// Under the allocator's threshold for a mapping of its own: a mapping made
// and dropped per script costs every thread of the process a TLB flush.
constexpr std::size_t kBlockSize = 64 * 1024;

struct ConsoleFailure {
  const char* line;
  const char* reason;
};

const ConsoleFailure kFailures[] = {
    {kConsoleOpenFailed, "cannot be opened"},
    {kConsoleReadFailed, "read error"},
    {kConsolePathTooLong, "the report path would be longer than 259 bytes"},
    {kConsoleWriteFailed, "report entries were lost"},
};

// The last bytes of a stream, in a fixed buffer.
class Tail {
 public:
  void Add(const char* bytes, std::size_t size) {
    if (size >= kTailSize) {
      text_.assign(bytes + size - kTailSize, kTailSize);
      return;
    }
    text_.append(bytes, size);
    if (text_.size() > 2 * kTailSize) text_.erase(0, text_.size() - kTailSize);
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

long ReadHandle(void* source, char* buffer, std::size_t size) {
  return ReadInput(*static_cast<int*>(source), buffer, size);
}

void CheckEncoding(const std::string& tool_path, EncodingCheck* check) {
  int input = OpenInput(tool_path.c_str());
  if (input < 0) return;  // the check says why
  std::unique_ptr<char[]> block(new char[kBlockSize]);
  long got;
  while ((got = ReadInput(input, block.get(), kBlockSize)) > 0 && !check->ended) {
    FeedEncodingCheck(check, block.get(), static_cast<std::size_t>(got));
  }
  CloseInput(input);
}

std::string EncodingText(const ScriptTask& task) {
  switch (task.verdict) {
    case Encoding::kUtf8Bom:
      return "starts with a UTF-8 byte-order mark: save it as Shift-JIS (ANSI), without one; "
             "its check cannot be trusted";
    case Encoding::kUtf8:
      return "looks saved as UTF-8: save it as Shift-JIS (ANSI); its check cannot be trusted";
    case Encoding::kNotShiftJis:
      return "holds bytes that are not Shift-JIS, first on line " +
             std::to_string(task.encoding.bad_line) + "; its check cannot be trusted";
    case Encoding::kShiftJis:
      break;
  }
  return "";
}

void Line(OutputFormat format, const std::string& path, unsigned long long line, Severity severity,
          std::string_view text, std::string* out) {
  *out += FormatFinding(format, path, line, severity, text);
}

// The report's findings as output lines; false when the report is not
// this check's whole report.
bool EmitReport(OutputFormat format, const ScriptTask& task, unsigned long long* count,
                std::string* out) {
  int report = OpenInput(task.report_path.c_str());
  if (report < 0) return false;
  ReportReader reader(ReadHandle, &report, task.tool_path);
  // Line numbers need mending only where a line may have come in pieces.
  int script = -1;
  std::unique_ptr<LineMap> map;
  if (task.encoding.long_line) {
    script = OpenInput(task.tool_path.c_str());
    if (script >= 0) map.reset(new LineMap(ReadHandle, &script));
  }
  ReportFinding finding;
  ReportState state;
  while ((state = reader.Next(&finding)) == ReportState::kFinding) {
    unsigned long long line = finding.piece;
    if (map && line > 0) line = map->LineOfPiece(line);
    Line(format, task.item.path, line, finding.severity, finding.text, out);
    ++*count;
  }
  map.reset();
  if (script >= 0) CloseInput(script);
  CloseInput(report);
  return state == ReportState::kEnd;
}

// The mend's lines: each fault mended, each left and why, or why the
// script was not mended at all.
void EmitMend(OutputFormat format, const ScriptTask& task, Totals* totals, std::string* out) {
  const MendOutcome& mend = task.mend;
  const std::string& path = task.item.path;
  if (!mend.tried) return;
  if (!mend.refused.empty()) {
    Line(format, path, 0, Severity::kError, "not mended: " + mend.refused, out);
    return;
  }
  unsigned long long mended = 0;
  for (const MendNote& note : mend.plan.notes) {
    if (note.left != nullptr) {
      Line(format, path, note.line, Severity::kWarning,
           std::string("not mended: ") + MendFaultText(note.fault) + " (" + note.left + ")", out);
    } else if (mend.mended) {
      *out += FormatMended(format, path, note.line, MendFaultText(note.fault));
      ++mended;
    }
  }
  if (mended > 0) {
    ++totals->mended_scripts;
    totals->mended_faults += mended;
  }
}

void NotChecked(OutputFormat format, const std::string& path, const std::string& reason,
                Totals* totals, std::string* out) {
  Line(format, path, 0, Severity::kError, "not checked: " + reason, out);
  ++totals->not_checked;
}

}  // namespace

std::string FailureReason(std::string_view console_tail) {
  // The failure lines stand at the console's very end, after the echo.
  if (!console_tail.empty() && console_tail.back() == '\n') console_tail.remove_suffix(1);
  std::string reason;
  for (;;) {
    std::size_t lf = console_tail.rfind('\n');
    std::string_view line = lf == std::string_view::npos ? console_tail : console_tail.substr(lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const ConsoleFailure* end = std::end(kFailures);
    const ConsoleFailure* found =
        std::find_if(std::begin(kFailures), end, [line](const ConsoleFailure& f) { return line == f.line; });
    if (found != end) {
      // Read from the end, so each reason goes before those found so far.
      reason.insert(0, reason.empty() ? found->reason : std::string(found->reason) + "; ");
    } else if (line != kConsoleScanFailed) {
      return reason;
    }
    if (lf == std::string_view::npos) return reason;
    console_tail = console_tail.substr(0, lf);
  }
}

namespace {

// Runs scencheck once; its status, and with kCaptured the last lines of its
// console in *tail. -1 with *reason set when it cannot be started.
int RunScencheck(const std::string& scencheck, const std::string& tool_path, Console console,
                 Tail* tail, std::string* reason) {
  CheckProcess* process = StartCheck(scencheck.c_str(), tool_path, console, reason);
  if (process == nullptr) return -1;
  if (console == Console::kCaptured) {
    std::unique_ptr<char[]> buffer(new char[kBlockSize]);
    long got;
    while ((got = ReadCheckOutput(process, buffer.get(), kBlockSize)) > 0) {
      tail->Add(buffer.get(), static_cast<std::size_t>(got));
    }
  }
  return WaitCheck(process);
}

}  // namespace

void CheckScript(const std::string& scencheck, ScriptTask* task) {
  // The console, every line of the script, is of use only when the check
  // fails, for the reason its last lines give. Passing it through costs more
  // than the check itself, so a failed check is run once more to read them.
  Tail tail;
  std::string reason;
  task->status = RunScencheck(scencheck, task->tool_path, Console::kDropped, &tail, &reason);
  if (task->status == 1) {
    task->status =
        RunScencheck(scencheck, task->tool_path, Console::kCaptured, &tail, &reason);
  }
  if (!reason.empty()) {
    task->not_checked = "cannot start scencheck: " + reason;
  } else if (task->status == 1) {
    task->not_checked = FailureReason(tail.text());
    if (task->not_checked.empty()) task->not_checked = "scencheck failed";
  } else if (task->status != 0) {
    task->not_checked = "scencheck failed";
  }
}

void CheckScriptEncoding(ScriptTask* task) {
  CheckEncoding(task->tool_path, &task->encoding);
  task->verdict = FinishEncodingCheck(&task->encoding);
}

void EmitTask(OutputFormat format, ScriptTask* task, Totals* totals, std::string* out) {
  const std::string& path = task->item.path;
  switch (task->item.kind) {
    case ItemKind::kNotChecked:
      NotChecked(format, path, task->item.reason, totals, out);
      return;
    case ItemKind::kSkippedReport:
      Line(format, path, 0, Severity::kWarning, "skipped: a check report, not a script", out);
      return;
    case ItemKind::kScript:
      break;
  }
  // One of the two reports is lost, so the line counts as a finding.
  unsigned long long count = 0;
  if (!task->shares_with.empty()) {
    ++count;
    std::string text = "shares one report, ";
    text += ToDisplayPath(task->report_path);
    text += ", with ";
    text += task->shares_with;
    text += "; only this check's report remains";
    Line(format, path, 0, Severity::kWarning, text, out);
  }
  if (!task->not_checked.empty()) {
    totals->findings += count;
    EmitMend(format, *task, totals, out);
    NotChecked(format, path, task->not_checked, totals, out);
    return;
  }
  if (task->verdict != Encoding::kShiftJis) {
    Line(format, path, 0, Severity::kWarning, EncodingText(*task), out);
    ++count;
  }
  EmitMend(format, *task, totals, out);
  bool whole = EmitReport(format, *task, &count, out);
  totals->findings += count;
  if (!whole) {
    NotChecked(format, path, "the report cannot be read back whole", totals, out);
    return;
  }
  ++totals->checked;
  if (count > 0) ++totals->with_findings;
}
