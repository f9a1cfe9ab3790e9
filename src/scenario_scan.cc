#include "scenario_scan.h"

#include <cstring>

#include "check_report.h"
#include "command_rules.h"
#include "console.h"
#include "messages.h"
#include "platform.h"
#include "run_state.h"
#include "text.h"

namespace {

constexpr char kCommentMark = '/';
constexpr char kFullWidthCommentMark[] = "\x81\x5e";  // ／

long ReadFromInput(void* source, char* buffer, std::size_t size) {
  return ReadInput(*static_cast<int*>(source), buffer, size);
}

// The line record that follows every fault entry: the line's number and the
// line as read.
void WriteLineRecord(unsigned long long number, std::string_view line) {
  char label[kTextSize];
  FormatText(label, "%llu%s", number, kLineLabelSuffix);
  char text[kLineSize];
  std::memcpy(text, line.data(), line.size());
  text[line.size()] = '\0';
  WriteCheck(label, text);
}

void EchoLine(const ScenarioLine& line) {
  if (line.line_end_follows) {
    PrintLineInPlace(line.bytes, line.size);
  } else {
    PrintLineBytes(line.text.data(), line.text.size());
  }
}

}  // namespace

int ReadSce(const char* path) {
  BlankFlag = 0;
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
  // The console may still point into the block when the reader refills it.
  StartLineReader(&reader, ReadFromInput, &input, FlushConsole);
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
  return got == 0 ? 1 : 0;
}

void CheckLine(std::string_view line, unsigned long long number) {
  int result = CheckComment(line);
  if (result == kRuleFault) WriteLineRecord(number, line);
  if (result != kRuleNone) return;

  if (CheckBlank(line)) {
    BlankFlag = 1;
    return;
  }

  result = CheckCommand(line);
  if (result == kRuleNone) BlankFlag = 0;
  if (result == kRuleFault) WriteLineRecord(number, line);
}

int CheckComment(std::string_view line) {
  if (StartsWith(line, kCommentMark)) return kRuleClaimed;
  if (StartsWith(line, kFullWidthCommentMark)) {
    WriteCheck(kLabelWarning, kTextCommentFullWidth);
    ErrorFlag = 1;
    return kRuleFault;
  }
  return kRuleNone;
}

int CheckBlank(std::string_view line) {
  return FirstToken(line, " \n") == std::string_view::npos ? 1 : 0;
}
