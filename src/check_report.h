// The check report: made anew by the run's start, then every entry of the
// run is appended through WriteCheck. These are ScenarioCheck's members;
// the report's path and the held handle are the check's own.
#ifndef SCENCHECK_CHECK_REPORT_H_
#define SCENCHECK_CHECK_REPORT_H_

#include "scenario_check.h"

// Makes the report at CheckFilePath anew for this run, after the delete that
// gave deleted: a new file, or the old one emptied when the delete was
// refused and it is a writable regular file with one name. The run then
// holds the file, locked, to its end, so that no other run can take it.
// Returns 1, or 0 when the run gets no report of its own; then every entry
// is lost.
// ScenarioCheck::int MakeCheckFile(DeleteResult deleted);

// Lets the report go at the end of the run.
// ScenarioCheck::void ReleaseCheckFile();

// Appends one entry: the label if given, then, if a text is given, the
// full-width colon, the text and a line end. Line feeds reach the file as
// CR LF. Each entry is in the file before the run goes on, and goes in only
// if the path still names the file this run made (OpenReportEntry looks).
// An entry goes in whole or not at all. Returns 1, or 0 when the entry
// could not be written; then WriteErrorFlag is set.
// ScenarioCheck::int WriteCheck(const char* label, const char* text);

#endif  // SCENCHECK_CHECK_REPORT_H_
