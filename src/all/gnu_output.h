// --format gnu, the default: "PATH:LINE:COLUMN: error: TEXT [SC3]", the
// form compilers and linters write and editors, problem matchers and tag
// jumps read. A record without a known column leaves it out, as GCC does
// ("PATH:LINE: warning: TEXT [CODE]"); one about the whole file has no
// line either ("PATH: warning: TEXT [CODE]"); a mend says "mended".
#ifndef SCENCHECK_ALL_GNU_OUTPUT_H_
#define SCENCHECK_ALL_GNU_OUTPUT_H_

#include <string>

#include "output_format.h"

// The record's line, with its line end; one line whatever bytes it holds.
std::string GnuLine(const Record& record);

#endif  // SCENCHECK_ALL_GNU_OUTPUT_H_
