// --format gnu: "PATH:LINE: error: TEXT", the form compilers write and
// editors, problem matchers and tag jumps read; "PATH: warning: TEXT" for a
// record about the whole file, "PATH:LINE: mended: TEXT" for a mend.
#ifndef SCENCHECK_ALL_GNU_OUTPUT_H_
#define SCENCHECK_ALL_GNU_OUTPUT_H_

#include <string>

#include "output_format.h"

// The record's line, with its line end; one line whatever bytes it holds.
std::string GnuLine(const Record& record);

#endif  // SCENCHECK_ALL_GNU_OUTPUT_H_
