// The scan of one scenario script: every line is counted, echoed and passed
// to the line rules. These are ScenarioCheck's ReadSce and ScanLines.
#ifndef SCENCHECK_SCENARIO_SCAN_H_
#define SCENCHECK_SCENARIO_SCAN_H_

#include "scenario_check.h"

// ScenarioCheck::ReadSce(path): checks the script at path. Returns 1 when
// it was read to its end, whatever faults it holds; 0 when no path is
// given, the file cannot be opened, or a read fails part way. Prints its
// own reason for a 0 through the echo, and keeps it in Failure().
//
// ScenarioCheck::ScanLines(read, source): checks every line of the script
// that read delivers from source. Returns 1 at the end of the input, 0
// after a read error.

#endif  // SCENCHECK_SCENARIO_SCAN_H_
