// The check report: every entry of a run is appended through WriteCheck.
#ifndef SCENCHECK_CHECK_REPORT_H_
#define SCENCHECK_CHECK_REPORT_H_

#include "run_state.h"

// Path of the report; set once per run before the first entry.
inline char CheckFilePath[kPathSize];

// Appends one entry: the label if given, then, if a text is given, the
// full-width colon, the text and a line end. Line feeds reach the file as
// CR LF. The file is opened and closed again for every entry, so each entry
// is in the file before the run goes on. Returns 1, or 0 when the entry could
// not be written; then WriteErrorFlag is set.
int WriteCheck(const char* label, const char* text);

#endif  // SCENCHECK_CHECK_REPORT_H_
