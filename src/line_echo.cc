#include "line_echo.h"

#include "console.h"

namespace {

// The pending stretch of the reader's block: lines with their line ends.
// The reader hands out lines one after the other, so a line that can join
// the stretch always starts where it ends: anything between was flushed.
const char* stretch_start = nullptr;
const char* stretch_end = nullptr;

}  // namespace

void EchoLine(const ScenarioLine& line) {
  if (line.line_end_follows) {
    if (stretch_start == nullptr) stretch_start = line.bytes;
    stretch_end = line.bytes + line.size + 1;
    return;
  }
  FlushEcho();
  PrintLineBytes(line.text.data(), line.text.size());
}

void FlushEcho() {
  if (stretch_start != stretch_end) {
    PrintBytes(stretch_start, static_cast<std::size_t>(stretch_end - stretch_start));
  }
  stretch_start = stretch_end = nullptr;
}

namespace {

void PrintToConsole(void*, const char* text) { PrintLine(text); }
void EchoToConsole(void*, const ScenarioLine& line) { EchoLine(line); }
void FlushToConsole(void*) { FlushEcho(); }

}  // namespace

extern const CheckEcho kConsoleEcho = {PrintToConsole, EchoToConsole, FlushToConsole, nullptr};
