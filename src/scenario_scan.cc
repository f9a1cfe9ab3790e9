#include "scenario_scan.h"

#include "check_report.h"
#include "command_rules.h"
#include "console.h"
#include "messages.h"
#include "platform.h"
#include "run_state.h"
#include "text.h"

namespace {

long ReadFromInput(void* source, char* buffer, std::size_t size) {
  return ReadInput(*static_cast<int*>(source), buffer, size);
}

// The line record that follows every fault entry: the line's number and the
// line as read.
void WriteLineRecord(unsigned long long number, const char* line) {
  char label[kTextSize];
  FormatText(label, "%llu%s", number, kLineLabelSuffix);
  WriteCheck(label, line);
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
  LineReader reader;
  StartLineReader(&reader, ReadFromInput, &input);
  int completed = ScanLines(&reader);
  CloseInput(input);
  if (!completed) PrintLine(kConsoleReadFailed);
  return completed;
}

int ScanLines(LineReader* reader) {
  char line[kLineSize];
  unsigned long long number = 0;
  long got;
  while ((got = ReadLine(reader, line)) > 0) {
    ++number;
    PrintLine(line);
    CheckLine(line, number);
  }
  return got == 0 ? 1 : 0;
}

void CheckLine(const char* line, unsigned long long number) {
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

int CheckComment(const char* line) {
  if (line[0] == '/') return kRuleClaimed;
  if (line[0] == '\x81' && line[1] == '\x5e') {  // ／
    WriteCheck(kLabelWarning, kTextCommentFullWidth);
    ErrorFlag = 1;
    return kRuleFault;
  }
  return kRuleNone;
}

int CheckBlank(const char* line) {
  return FirstToken(line, " \n") == nullptr ? 1 : 0;
}
