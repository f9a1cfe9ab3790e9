#include "line_rules.h"

#include <cstring>

#include "check_report.h"
#include "messages.h"
#include "run_state.h"
#include "text.h"

namespace {

constexpr char kCommentMark = '/';
constexpr char kFullWidthCommentMark[] = "\x81\x5e";  // ／
constexpr char kCommandMark = '#';
constexpr char kFullWidthCommandMark[] = "\x81\x94";  // ＃

// The first bytes a rule may claim a line by: the marks, the space and the
// line feed of blank and indented lines, and 0x81, the lead byte of ／ and ＃.
struct RuleStarts {
  bool may_claim[256] = {};
  constexpr RuleStarts() {
    for (unsigned char c : {'/', '#', ' ', '\n', '\x81'}) may_claim[c] = true;
  }
};
constexpr RuleStarts kRuleStarts;

// Most lines are dialogue or narration, which no rule claims; their first
// byte, or two after 0x81, says so at once, so that they cost a branch or two.
bool IsPlainLine(std::string_view line) {
  if (line.empty()) return false;  // blank
  unsigned char first = static_cast<unsigned char>(line[0]);
  if (first != 0x81) return !kRuleStarts.may_claim[first];
  return line.size() < 2 || (line[1] != kFullWidthCommentMark[1] && line[1] != kFullWidthCommandMark[1]);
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

int ReportFault(const char* label, const char* text) {
  WriteCheck(label, text);
  ErrorFlag = 1;
  return kRuleFault;
}

// A command right after a blank line. Comment lines in between do not count.
int CheckBlankBeforeCommand() {
  if (BlankFlag == 0) return kRuleClaimed;
  BlankFlag = 0;
  return ReportFault(kLabelError, kTextBlankBeforeCommand);
}

// Only spaces count as indentation: a tab or a full-width space before the
// mark makes a first token that does not start with it.
bool IsIndentedCommand(std::string_view line) {
  std::size_t token = FirstToken(line, " ");
  return token != std::string_view::npos && line[token] == kCommandMark;
}

}  // namespace

void StartLineRules() { BlankFlag = 0; }

int CheckLine(std::string_view line, unsigned long long number) {
  if (IsPlainLine(line)) {
    BlankFlag = 0;
    return kRuleNone;
  }
  int result = CheckComment(line);
  if (result == kRuleFault) WriteLineRecord(number, line);
  if (result != kRuleNone) return result;

  if (CheckBlank(line)) {
    BlankFlag = 1;
    return kRuleClaimed;
  }

  result = CheckCommand(line);
  if (result == kRuleNone) BlankFlag = 0;
  if (result == kRuleFault) WriteLineRecord(number, line);
  return result;
}

int CheckComment(std::string_view line) {
  if (StartsWith(line, kCommentMark)) return kRuleClaimed;
  if (StartsWith(line, kFullWidthCommentMark)) return ReportFault(kLabelWarning, kTextCommentFullWidth);
  return kRuleNone;
}

int CheckBlank(std::string_view line) {
  return FirstToken(line, " \n") == std::string_view::npos ? 1 : 0;
}

int CheckCommand(std::string_view line) {
  if (StartsWith(line, kCommandMark)) return CheckBlankBeforeCommand();
  if (StartsWith(line, kFullWidthCommandMark)) return ReportFault(kLabelError, kTextCommandFullWidth);
  if (IsIndentedCommand(line)) return ReportFault(kLabelError, kTextCommandNotAtStart);
  return kRuleNone;
}
