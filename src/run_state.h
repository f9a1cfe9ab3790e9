// State shared by one run of the check, and the sizes every module agrees on.
// The tool is single-threaded and checks one file per process, so this state
// lives in a few process-wide variables.
#ifndef SCENCHECK_RUN_STATE_H_
#define SCENCHECK_RUN_STATE_H_

#include <cstddef>

// Result of a line rule.
inline constexpr int kRuleClaimed = 1;   // the line is the rule's; nothing more is examined
inline constexpr int kRuleNone = 0;      // not the rule's concern; the line goes on
inline constexpr int kRuleFault = -1;    // the rule wrote its fault entry

// A line and every formatted text live in buffers of this size.
inline constexpr std::size_t kLineSize = 1024;
inline constexpr std::size_t kTextSize = 1024;
// One read stores at most this many bytes of a line, plus the terminator.
inline constexpr std::size_t kLineMax = kLineSize - 2;
// The report path: at most 259 bytes plus the terminator.
inline constexpr std::size_t kPathSize = 260;

// 1 once a WORNING or ERROR entry has been written in this run.
inline int ErrorFlag = 0;
// 1 while the last line that counts for the blank-line rule was blank.
inline int BlankFlag = 0;
// 1 once a report entry could not be written in this run.
inline int WriteErrorFlag = 0;

#endif  // SCENCHECK_RUN_STATE_H_
