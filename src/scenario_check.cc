#include "scenario_check.h"

#include <cstdlib>
#include <cstring>

#include "check_path.h"
#include "line_echo.h"
#include "messages.h"
#include "platform.h"
#include "text.h"

namespace {

long ReadFromInput(void* source, char* buffer, std::size_t size) {
  return ReadInput(*static_cast<int*>(source), buffer, size);
}

// The line without its line feed.
std::size_t WithoutLineFeed(std::string_view line) {
  return !line.empty() && line.back() == '\n' ? line.size() - 1 : line.size();
}

int ResultOf(LineKind kind) { return kind == LineKind::kOther ? kRuleNone : kRuleClaimed; }

}  // namespace

ScenarioCheck::ScenarioCheck(const CheckEcho* echo, FindingSink* sink) noexcept
    : echo_(echo), sink_(sink), block_(static_cast<char*>(std::malloc(kLineBlockSize))) {}

// The report is let go by Run, or by the caller that made it: a close in a
// destructor would need the C++ runtime's unwinding, which scencheck does
// without (close may be a thread's cancellation point).
ScenarioCheck::~ScenarioCheck() { std::free(block_); }

void ScenarioCheck::Print(const char* text) {
  if (echo_ != nullptr && echo_->print != nullptr) echo_->print(echo_->context, text);
}

int ScenarioCheck::Run(const char* path, CheckReport report, ReadBytesFn read, void* source) {
  ErrorFlag = 0;
  report_.WriteErrorFlag = 0;
  failure_ = CheckFailure::kNone;
  writes_report_ = report == CheckReport::kWrite;
  if (writes_report_ && path != nullptr) {
    if (!MakeCheckFilePath(path, report_.CheckFilePath)) {
      Print(kConsolePathTooLong);
      failure_ = CheckFailure::kPathTooLong;
      return 0;
    }
    report_.MakeCheckFile(DeleteFilePath(report_.CheckFilePath));
    report_.WriteCheck(path, kTextChecking);
  }
  int completed = ReadSce(path, read, source);
  if (!completed) {
    Print(kConsoleScanFailed);
  } else if (writes_report_) {
    report_.WriteCheck(kLabelResult, ErrorFlag ? kTextErrors : kTextOk);
  }
  // Lost entries make the report incomplete: the run must not pass as good.
  if (report_.WriteErrorFlag) Print(kConsoleWriteFailed);
  report_.ReleaseCheckFile();
  writes_report_ = true;
  return completed && !report_.WriteErrorFlag ? 1 : 0;
}

int ScenarioCheck::ReadSce(const char* path, ReadBytesFn read, void* source) {
  StartLineRules();
  if (path == nullptr) {
    Print(kConsoleBadFileName);
    failure_ = CheckFailure::kNoFileName;
    return 0;
  }
  Print(path);
  int input = -1;
  if (read == nullptr) {
    input = OpenInput(path);
    if (input < 0) {
      Print(kConsoleOpenFailed);
      failure_ = CheckFailure::kCannotOpen;
      return 0;
    }
    read = ReadFromInput;
    source = &input;
  }
  int completed = ScanLines(read, source);
  if (input >= 0) CloseInput(input);
  if (!completed) {
    Print(kConsoleReadFailed);
    failure_ = CheckFailure::kReadError;
  }
  return completed;
}

int ScenarioCheck::ScanLines(ReadBytesFn read, void* source) {
  if (block_ == nullptr) return 0;  // no memory to read with
  // scencheck's own echo is called directly for each line, any other
  // through its pointer. One loop for all, so that the reader's per-line
  // path is inlined into it.
  const bool console = echo_ == &kConsoleEcho;
  // A local, whose address no call that stays a call sees, so that the
  // loop may keep its fields in registers across the echo's copies. Only
  // the console's echo keeps lines in the reader's block past their call.
  LineReader reader;
  StartLineReader(&reader, block_, read, source, console ? FlushEcho : nullptr);
  ScenarioLine line;
  unsigned long long number = 0;
  long got;
  while ((got = ReadLine(&reader, &line)) > 0) {
    ++number;
    if (console) {
      EchoLine(line);
    } else if (echo_ != nullptr && echo_->line != nullptr) {
      // A copy: the line's own address, never taken, may stay in registers.
      const ScenarioLine shown = line;
      echo_->line(echo_->context, shown);
    }
    // Plain lines, nearly all, need no more than a look at their start;
    // the rest learn where they stand for a finding.
    if (IsPlainLine(line.text)) {
      BlankFlag = 0;
      continue;
    }
    // scencheck takes no findings: its lines need not be placed.
    if (sink_ != nullptr) {
      const LinePlace place = PlaceOfLastPiece(reader, line, number);
      line_ = place.line;
      piece_ = place.piece;
    }
    CheckRuleLine(line.text, number);
  }
  LineCount = number;
  if (console) {
    FlushEcho();
  } else if (echo_ != nullptr && echo_->flush != nullptr) {
    echo_->flush(echo_->context);
  }
  return got == 0 ? 1 : 0;
}

void ScenarioCheck::StartLineRules() {
  BlankFlag = 0;
  blank_first_ = blank_last_ = 0;
}

int ScenarioCheck::CheckLine(std::string_view line, unsigned long long number) {
  if (IsPlainLine(line)) {
    BlankFlag = 0;
    return kRuleNone;
  }
  return CheckRuleLine(line, number);
}

int ScenarioCheck::CheckRuleLine(std::string_view line, unsigned long long number) {
  const LineClass place = ClassifyLine(line);
  const bool blank_before = BlankFlag != 0;
  if (place.kind == LineKind::kBlank) {
    if (!blank_before) blank_first_ = line_;
    blank_last_ = line_;
  }
  BlankFlag = BlankAfter(place.kind, blank_before) ? 1 : 0;
  FaultKind fault;
  if (!LineFault(place.kind, blank_before, &fault)) return ResultOf(place.kind);
  ReportFault(fault, place, line, number);
  return kRuleFault;
}

// The fault's entry and the line record that follows it, and the finding.
void ScenarioCheck::ReportFault(FaultKind fault, const LineClass& place, std::string_view line,
                                unsigned long long number) {
  const FaultInfo& info = FaultOf(fault);
  if (writes_report_) report_.WriteCheck(info.label, info.sjis);
  ErrorFlag = 1;
  WriteLineRecord(number, line);
  // A blank line before a command lies in the command line, less its end.
  const bool whole_line = fault == FaultKind::kBlankBeforeCommand;
  EmitFinding(fault, place.begin, whole_line ? WithoutLineFeed(line) : place.end, number);
}

// The line's number and the line as read.
void ScenarioCheck::WriteLineRecord(unsigned long long number, std::string_view line) {
  if (!writes_report_) return;
  char label[kTextSize];
  FormatText(label, "%llu%s", number, kLineLabelSuffix);
  char text[kLineSize];
  std::memcpy(text, line.data(), line.size());
  text[line.size()] = '\0';
  report_.WriteCheck(label, text);
}

void ScenarioCheck::EmitFinding(FaultKind fault, std::size_t begin, std::size_t end, unsigned long long number) {
  if (sink_ == nullptr) return;
  const bool blank = fault == FaultKind::kBlankBeforeCommand;
  sink_->Found(Finding{fault, number, line_, piece_, begin, end, blank ? blank_first_ : 0,
                       blank ? blank_last_ : 0});
}
