// The line rules: every line read meets the comment rule, the blank-line
// test and the command-line rules, in that order, until one claims it. They
// are ScenarioCheck's CheckLine, CheckComment, CheckBlank and CheckCommand,
// and the blank-line state that links a line to the lines before it is its
// BlankFlag.
#ifndef SCENCHECK_LINE_RULES_H_
#define SCENCHECK_LINE_RULES_H_

#include <string_view>

#include "scenario_check.h"

// Result of a line rule.
inline constexpr int kRuleClaimed = 1;   // the line is the rule's; nothing more is examined
inline constexpr int kRuleNone = 0;      // not the rule's concern; the line goes on
inline constexpr int kRuleFault = -1;    // the rule found its fault and wrote its entry

// The second bytes of ／ and ＃ after their lead byte 0x81.
inline constexpr char kFullWidthCommentSecond = '\x5e';
inline constexpr char kFullWidthCommandSecond = '\x94';

// The first bytes a rule may claim a line by: the marks, the space and the
// line feed of blank and indented lines, and 0x81, the lead byte of ／ and ＃.
struct RuleStarts {
  bool may_claim[256] = {};
  constexpr RuleStarts() {
    for (unsigned char c : {'/', '#', ' ', '\n', '\x81'}) may_claim[c] = true;
  }
};
inline constexpr RuleStarts kRuleStarts;

// Most lines are dialogue or narration, which no rule claims; their first
// byte, or two after 0x81, says so at once, so that they cost a branch or two.
inline bool IsPlainLine(std::string_view line) {
  if (line.empty()) return false;  // blank
  unsigned char first = static_cast<unsigned char>(line[0]);
  if (first != 0x81) return !kRuleStarts.may_claim[first];
  return line.size() < 2 || (line[1] != kFullWidthCommentSecond && line[1] != kFullWidthCommandSecond);
}

// CheckLine: runs the three stages on one line and writes the line record
// after a fault. Returns the result of the stage that decided the line: a
// blank line is claimed by the blank-line test.
// CheckComment: 1 for a comment line, -1 after a full-width comment mark,
// 0 otherwise.
// CheckBlank: 1 if the line holds nothing but spaces and line feeds.
// CheckCommand: 1 for a command line in its proper place; -1 after a blank
// line before a command, a full-width command mark, or a mark after leading
// spaces; 0 for a line that is no command line and shows no misplaced mark.

#endif  // SCENCHECK_LINE_RULES_H_
