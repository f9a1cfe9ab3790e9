/*
 * Sorts each line into plain text, comment, blank or command, and reports faults in comment and
 * command marks. CheckLine lets plain lines go early; CheckRuleLine takes the others through the
 * rules in order. A rule that finds a fault calls ReportFault, which writes the entry and fills
 * pending_; the line record and EmitFinding follow. BlankFlag carries a blank line forward to a
 * later command.
 */
#include "line_rules.h"

#include <cstring>

#include "messages.h"
#include "run_state.h"
#include "text.h"

namespace {

constexpr char kCommentMark = '/';
constexpr char kFullWidthCommentMark[] = "\x81\x5e";  // ／
constexpr char kCommandMark = '#';
constexpr char kFullWidthCommandMark[] = "\x81\x94";  // ＃
static_assert(kFullWidthCommentMark[1] == kFullWidthCommentSecond, "one comment mark");
static_assert(kFullWidthCommandMark[1] == kFullWidthCommandSecond, "one command mark");

// Only spaces count as indentation: a tab or a full-width space before the
// mark makes a first token that does not start with it. The count of the
// spaces, or 0 for no indented command.
std::size_t IndentOfCommand(std::string_view line) {
  // A mark at index 0 also gives 0, so CheckCommand tests for an unindented mark first.
  std::size_t token = FirstToken(line, " ");
  return token != std::string_view::npos && line[token] == kCommandMark ? token : 0;
}

// The line without its line feed.
std::size_t WithoutLineFeed(std::string_view line) {
  return !line.empty() && line.back() == '\n' ? line.size() - 1 : line.size();
}

}  // namespace

// The line record that follows every fault entry: the line's number and the
// line as read.
void ScenarioCheck::WriteLineRecord(unsigned long long number, std::string_view line) {
  if (!writes_report_) return;
  char label[kTextSize];
  FormatText(label, "%llu%s", number, kLineLabelSuffix);
  // The line must be shorter than kLineSize, to leave room for the closing zero.
  char text[kLineSize];
  std::memcpy(text, line.data(), line.size());
  text[line.size()] = '\0';
  WriteCheck(label, text);
}

int ScenarioCheck::ReportFault(FaultKind fault, std::size_t begin, std::size_t end) {
  const FaultInfo& info = FaultOf(fault);
  if (writes_report_) WriteCheck(info.label, info.sjis);
  ErrorFlag = 1;
  // Kept until EmitFinding adds the line's place; begin and end are byte offsets, end exclusive.
  pending_.fault = fault;
  pending_.begin = begin;
  pending_.end = end;
  return kRuleFault;
}

void ScenarioCheck::EmitFinding(unsigned long long number) {
  if (sink_ == nullptr) return;
  pending_.report_line = number;
  pending_.line = line_;
  pending_.piece = piece_;
  // The blank range outlives its run, so other faults get zeros instead of a stale range.
  const bool blank = pending_.fault == FaultKind::kBlankBeforeCommand;
  pending_.blank_first = blank ? blank_first_ : 0;
  pending_.blank_last = blank ? blank_last_ : 0;
  sink_->Found(pending_);
}

// A command right after a blank line. Comment lines in between do not count.
int ScenarioCheck::CheckBlankBeforeCommand(std::string_view line) {
  if (BlankFlag == 0) return kRuleClaimed;
  BlankFlag = 0;
  return ReportFault(FaultKind::kBlankBeforeCommand, 0, WithoutLineFeed(line));
}

void ScenarioCheck::StartLineRules() {
  BlankFlag = 0;
  blank_first_ = blank_last_ = 0;
}

int ScenarioCheck::CheckLine(std::string_view line, unsigned long long number) {
  if (IsPlainLine(line)) {
    BlankFlag = 0;
    return kRuleNone;
  }
  return CheckRuleLine(line, number);
}

int ScenarioCheck::CheckRuleLine(std::string_view line, unsigned long long number) {
  // A comment returns before BlankFlag is touched, so a blank line still counts for a command
  // below the comment.
  int result = CheckComment(line);
  if (result == kRuleFault) {
    WriteLineRecord(number, line);
    EmitFinding(number);
  }
  if (result != kRuleNone) return result;

  if (CheckBlank(line)) {
    if (BlankFlag == 0) blank_first_ = line_;
    blank_last_ = line_;
    BlankFlag = 1;
    return kRuleClaimed;
  }

  result = CheckCommand(line);
  if (result == kRuleNone) BlankFlag = 0;
  if (result == kRuleFault) {
    WriteLineRecord(number, line);
    EmitFinding(number);
  }
  return result;
}

int ScenarioCheck::CheckComment(std::string_view line) {
  if (StartsWith(line, kCommentMark)) return kRuleClaimed;
  if (StartsWith(line, kFullWidthCommentMark)) return ReportFault(FaultKind::kCommentFullWidth, 0, 2);
  return kRuleNone;
}

int ScenarioCheck::CheckBlank(std::string_view line) {
  // A tab is not among the skipped characters, so a line holding one is not blank.
  return FirstToken(line, " \n") == std::string_view::npos ? 1 : 0;
}

int ScenarioCheck::CheckCommand(std::string_view line) {
  if (StartsWith(line, kCommandMark)) return CheckBlankBeforeCommand(line);
  if (StartsWith(line, kFullWidthCommandMark)) return ReportFault(FaultKind::kCommandFullWidth, 0, 2);
  std::size_t indent = IndentOfCommand(line);
  // For two spaces and then the mark, the range is 0 to 2: the spaces without the mark.
  if (indent > 0) return ReportFault(FaultKind::kCommandNotAtStart, 0, indent);
  return kRuleNone;
}
