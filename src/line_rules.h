// The line rules: every line read meets the comment rule, the blank-line
// test and the command-line rules, in that order, until one claims it. They
// are ScenarioCheck's CheckLine, CheckComment, CheckBlank and CheckCommand,
// and the blank-line state that links a line to the lines before it is its
// BlankFlag.
#ifndef SCENCHECK_LINE_RULES_H_
#define SCENCHECK_LINE_RULES_H_

#include "scenario_check.h"

// Result of a line rule.
inline constexpr int kRuleClaimed = 1;   // the line is the rule's; nothing more is examined
inline constexpr int kRuleNone = 0;      // not the rule's concern; the line goes on
inline constexpr int kRuleFault = -1;    // the rule found its fault and wrote its entry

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
