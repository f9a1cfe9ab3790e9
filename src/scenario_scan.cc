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
  static LineReader reader;  // its block is too large for the stack
  StartLineReader(&reader, ReadFromInput, &input, FlushEcho);
  int completed = ScanLines(&reader);
  CloseInput(input);
  if (!completed) PrintLine(kConsoleReadFailed);
  return completed;
}

int ScanLines(LineReader* reader) {
  ScenarioLine line;
  unsigned long long number = 0;
  long got;
  while ((got = ReadLine(reader, &line)) > 0) {
    ++number;
    EchoLine(line);
    CheckLine(line.text, number);
  }
  FlushEcho();
  return got == 0 ? 1 : 0;
}
