#include "scenario_scan.h"

#include "line_echo.h"
#include "line_rules.h"
#include "messages.h"
#include "platform.h"

namespace {

long ReadFromInput(void* source, char* buffer, std::size_t size) {
  return ReadInput(*static_cast<int*>(source), buffer, size);
}

}  // namespace

int ScenarioCheck::ReadSce(const char* path) { return ReadSce(path, nullptr, nullptr); }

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
