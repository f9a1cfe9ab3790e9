// The scan of one scenario script: every line is counted, echoed and passed
// through the comment rule, the blank-line test and the command-line rules,
// in that order, until one of them claims it.
#ifndef SCENCHECK_SCENARIO_SCAN_H_
#define SCENCHECK_SCENARIO_SCAN_H_

#include <string_view>

#include "line_reader.h"

// Checks the script at path. Returns 1 when it was read to its end, whatever
// faults it holds; 0 when no path is given, the file cannot be opened, or a
// read fails part way. Prints its own reason for a 0.
int ReadSce(const char* path);

// Checks every line that reader delivers. Returns 1 at the end of the input,
// 0 after a read error.
int ScanLines(LineReader* reader);

// Runs the three stages on one line read as line number `number`.
void CheckLine(std::string_view line, unsigned long long number);

// The comment rule: 1 for a comment line, -1 after reporting a full-width
// comment mark, 0 otherwise.
int CheckComment(std::string_view line);

// 1 if the line holds nothing but spaces and line feeds, 0 if not.
int CheckBlank(std::string_view line);

#endif  // SCENCHECK_SCENARIO_SCAN_H_
