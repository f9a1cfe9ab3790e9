#include "line_echo.h"

#include "console.h"

namespace {

// The pending stretch of the reader's block: lines with their line ends.
const char* stretch_start = nullptr;
const char* stretch_end = nullptr;

}  // namespace

void EchoLine(const ScenarioLine& line) {
  if (line.line_end_follows) {
    if (line.bytes != stretch_end) {
      FlushEcho();
      stretch_start = line.bytes;
    }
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
