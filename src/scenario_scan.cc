#include "scenario_scan.h"

#include "console.h"
#include "line_echo.h"
#include "line_rules.h"
#include "messages.h"
#include "platform.h"

namespace {

long ReadFromInput(void* source, char* buffer, std::size_t size) {
  return ReadInput(*static_cast<int*>(source), buffer, size);
}

}  // namespace

int ReadSce(const char* path) {
  StartLineRules();
  if (path == nullptr) {
    PrintLine(kConsoleBadFileName);
    return 0;
  }
  PrintLine(path);
  int input = OpenInput(path);
  if (input < 0) {
    PrintLine(kConsoleOpenFailed);
    return 0;
  }
  int completed = ScanLines(ReadFromInput, &input);
  CloseInput(input);
  if (!completed) PrintLine(kConsoleReadFailed);
  return completed;
}

int ScanLines(ReadBytesFn read, void* source) {
  static LineReader reader;  // its block is too large for the stack
  StartLineReader(&reader, read, source, FlushEcho);
  ScenarioLine line;
  unsigned long long number = 0;
  long got;
  while ((got = ReadLine(&reader, &line)) > 0) {
    ++number;
    EchoLine(line);
    CheckLine(line.text, number);
  }
  FlushEcho();
  return got == 0 ? 1 : 0;
}
