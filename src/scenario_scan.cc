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
  LineReader* reader = reader_;
  if (reader == nullptr) return 0;  // no memory to read with
  // scencheck's own echo is called directly for each line, any other
  // through its pointer. One loop for all, so that the reader's per-line
  // path is inlined into it.
  const bool console = echo_ == &kConsoleEcho;
  const CheckEcho* other = console || echo_ == nullptr || echo_->line == nullptr ? nullptr : echo_;
  // Only the console's echo keeps lines in the reader's block past their call.
  StartLineReader(reader, read, source, console ? FlushEcho : nullptr);
  ScenarioLine line;
  unsigned long long number = 0;
  unsigned long long editor_line = 1;
  unsigned long long piece = 0;
  long got;
  while ((got = ReadLine(reader, &line)) > 0) {
    ++number;
    if (console) {
      EchoLine(line);
    } else if (other != nullptr) {
      other->line(other->context, line);
    }
    // Plain lines, nearly all, need no more than this; the rest learn
    // where they stand for a finding.
    if (IsPlainLine(line.text)) {
      BlankFlag = 0;
    } else {
      line_ = editor_line;
      piece_ = piece;
      CheckLine(line.text, number);
    }
    // An editor ends a line at a line feed only: a piece of a long line
    // or a lone CR goes on the same line.
    const bool ends = line.bytes[line.size - 1] == '\n';
    editor_line += ends ? 1 : 0;
    piece = ends ? 0 : piece + 1;
  }
  LineCount = number;
  if (console) {
    FlushEcho();
  } else if (echo_ != nullptr && echo_->flush != nullptr) {
    echo_->flush(echo_->context);
  }
  return got == 0 ? 1 : 0;
}
