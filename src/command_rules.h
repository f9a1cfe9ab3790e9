// The command-line rules, for every line that is neither a comment nor blank.
#ifndef SCENCHECK_COMMAND_RULES_H_
#define SCENCHECK_COMMAND_RULES_H_

#include <string_view>

// 1 for a command line in its proper place; -1 after reporting a blank line
// before a command, a full-width command mark, or a mark after leading
// spaces; 0 for a line that is no command line and shows no misplaced mark.
int CheckCommand(std::string_view line);

#endif  // SCENCHECK_COMMAND_RULES_H_
