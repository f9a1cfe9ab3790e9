// --format github: GitHub Actions workflow commands, which a run shows on
// the lines they name: "::error file=PATH,line=LINE::TEXT", a warning, or
// a notice for a mend.
#ifndef SCENCHECK_ALL_GITHUB_OUTPUT_H_
#define SCENCHECK_ALL_GITHUB_OUTPUT_H_

#include <string>

#include "output_format.h"

// The record's command, with its line end; one line whatever bytes it holds.
std::string GithubCommand(const Record& record);

#endif  // SCENCHECK_ALL_GITHUB_OUTPUT_H_
