// The report's path: beside the scenario, named after it with "_check.txt"
// in place of its extension.
#ifndef SCENCHECK_CHECK_PATH_H_
#define SCENCHECK_CHECK_PATH_H_

#include "run_state.h"

// Splits scenario into drive, directory and base name and writes
// drive + directory + base name + "_check.txt" into out. Returns 1, or 0
// (with out empty) when that path would not fit in kPathSize.
int MakeCheckFilePath(const char* scenario, char (&out)[kPathSize]);

#endif  // SCENCHECK_CHECK_PATH_H_
