// The line rules: every line read meets the comment rule, the blank-line
// test and the command-line rules, in that order, until one claims it. The
// blank-line state that links a line to the lines before it lives here too.
#ifndef SCENCHECK_LINE_RULES_H_
#define SCENCHECK_LINE_RULES_H_

#include <string_view>

// Result of a line rule.
inline constexpr int kRuleClaimed = 1;   // the line is the rule's; nothing more is examined
inline constexpr int kRuleNone = 0;      // not the rule's concern; the line goes on
inline constexpr int kRuleFault = -1;    // the rule wrote its fault entry

// 1 while the last line that counts for the blank-line rule was blank.
// Comment lines do not count.
inline int BlankFlag = 0;

// Readies the rules for a new script: no blank line seen yet.
void StartLineRules();

// Runs the three stages on one line read as line number `number`, and writes
// the line record after a fault. Returns the result of the stage that
// decided the line: a blank line is claimed by the blank-line test.
int CheckLine(std::string_view line, unsigned long long number);

// The comment rule: 1 for a comment line, -1 after reporting a full-width
// comment mark, 0 otherwise.
int CheckComment(std::string_view line);

// 1 if the line holds nothing but spaces and line feeds, 0 if not.
int CheckBlank(std::string_view line);

// 1 for a command line in its proper place; -1 after reporting a blank line
// before a command, a full-width command mark, or a mark after leading
// spaces; 0 for a line that is no command line and shows no misplaced mark.
int CheckCommand(std::string_view line);

#endif  // SCENCHECK_LINE_RULES_H_
