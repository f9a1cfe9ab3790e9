#include "scenario_scan.h"

#include "line_echo.h"
#include "line_rules.h"
#include "messages.h"
#include "platform.h"

namespace {

long ReadFromInput(void* source, char* buffer, std::size_t size) {
  return ReadInput(*static_cast<int*>(source), buffer, size);
}

// A check without an echo: the scan's calls to it cost nothing.
struct NoEcho {
  void Line(const ScenarioLine&) {}
  void Flush() {}
};

// Only the console's echo keeps lines in the reader's block past their call.
using RefillFn = void (*)();
RefillFn BeforeRefill(ConsoleEcho*) { return FlushEcho; }
RefillFn BeforeRefill(void*) { return nullptr; }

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
  LineCount = 0;
  line_ = 1;
  piece_ = 0;
  // The echo is known once per scan, so that scencheck's own echo is called
  // directly for each line.
  if (echo_ == nullptr) {
    NoEcho none;
    return ScanWith(read, source, &none);
  }
  if (auto* console = dynamic_cast<ConsoleEcho*>(echo_)) return ScanWith(read, source, console);
  return ScanWith(read, source, echo_);
}

template <typename Echo>
int ScenarioCheck::ScanWith(ReadBytesFn read, void* source, Echo* echo) {
  LineReader* reader = reader_.get();
  StartLineReader(reader, read, source, BeforeRefill(echo));
  ScenarioLine line;
  long got;
  while ((got = ReadLine(reader, &line)) > 0) {
    ++LineCount;
    echo->Line(line);
    CheckLine(line.text, LineCount);
    // An editor ends a line at a line feed only: a piece of a long line
    // or a lone CR goes on the same line.
    if (line.bytes[line.size - 1] == '\n') {
      ++line_;
      piece_ = 0;
    } else {
      ++piece_;
    }
  }
  echo->Flush();
  return got == 0 ? 1 : 0;
}
