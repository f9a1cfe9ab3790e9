// --format github: GitHub Actions workflow commands, which a run shows on
// the lines they name:
// "::error file=PATH,line=LINE,col=COL,endColumn=END,title=SC3 NAME::TEXT",
// a warning, or a notice for a mend. Columns are the JSON and SARIF ones:
// UTF-16 code units from 1, the end one past the last.
#ifndef SCENCHECK_ALL_GITHUB_OUTPUT_H_
#define SCENCHECK_ALL_GITHUB_OUTPUT_H_

#include <string>

#include "output_format.h"

// The record's command, with its line end; one line whatever bytes it
// holds. The path is given as it stands: the writer makes it a ToolPath.
std::string GithubCommand(const Record& record);

#endif  // SCENCHECK_ALL_GITHUB_OUTPUT_H_
