#include "command_rules.h"

#include "check_report.h"
#include "messages.h"
#include "run_state.h"
#include "text.h"

namespace {

constexpr char kCommandMark = '#';
constexpr char kFullWidthCommandMark[] = "\x81\x94";  // ＃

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
bool IsIndentedCommand(std::string_view line) {
  std::size_t token = FirstToken(line, " ");
  return token != std::string_view::npos && line[token] == kCommandMark;
}

}  // namespace

int CheckCommand(std::string_view line) {
  if (StartsWith(line, kCommandMark)) return CheckBlankBeforeCommand();
  if (StartsWith(line, kFullWidthCommandMark)) {
    return ReportCommandFault(kTextCommandFullWidth);
  }
  if (IsIndentedCommand(line)) return ReportCommandFault(kTextCommandNotAtStart);
  return kRuleNone;
}
