// The console echo of a script's lines: each line as read, then a line end.
//
// Most lines of a CR LF script need no copy. The reader hands such a line
// out with its CR turned into LF and the raw LF right behind it, so line and
// line end lie together in the reader's block, and a run of such lines is
// one stretch of the block. The stretch grows line by line and goes to the
// console whole: when a line that is not so breaks it, before the reader
// moves its block (FlushEcho is the reader's before_refill), and at the end
// of the scan. On a 100 MB script this saves 20 to 50 ms against a copy.
#ifndef SCENCHECK_LINE_ECHO_H_
#define SCENCHECK_LINE_ECHO_H_

#include "line_reader.h"
#include "scenario_check.h"

void EchoLine(const ScenarioLine& line);
// Prints the pending stretch; the reader's bytes may move after it.
void FlushEcho();

// scencheck's echo: the process's one console. A check given it echoes as
// above, through direct calls; any other echo costs a call per line.
extern const CheckEcho kConsoleEcho;

#endif  // SCENCHECK_LINE_ECHO_H_
