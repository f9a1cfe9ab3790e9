#include "command_rules.h"

#include "check_report.h"
#include "messages.h"
#include "run_state.h"
#include "text.h"

namespace {

constexpr char kCommandMark = '#';

// A command right after a blank line. Comment lines in between do not count.
int CheckBlankBeforeCommand() {
  if (BlankFlag == 0) return kRuleClaimed;
  WriteCheck(kLabelError, kTextBlankBeforeCommand);
  BlankFlag = 0;
  ErrorFlag = 1;
  return kRuleFault;
}

int ReportCommandFault(const char* text) {
  WriteCheck(kLabelError, text);
  ErrorFlag = 1;
  return kRuleFault;
}

// Only spaces count as indentation: a tab or a full-width space before the
// mark makes a first token that does not start with it.
bool IsIndentedCommand(const char* line) {
  const char* token = FirstToken(line, " ");
  return token != nullptr && token[0] == kCommandMark;
}

}  // namespace

int CheckCommand(const char* line) {
  if (line[0] == kCommandMark) return CheckBlankBeforeCommand();
  if (line[0] == '\x81' && line[1] == '\x94') {  // ＃
    return ReportCommandFault(kTextCommandFullWidth);
  }
  if (IsIndentedCommand(line)) return ReportCommandFault(kTextCommandNotAtStart);
  return kRuleNone;
}
