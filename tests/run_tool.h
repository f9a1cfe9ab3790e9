// Runs the built scencheck as a child process, the way a user or a pipeline
// would, and collects what it printed and how it ended.
#ifndef SCENCHECK_TESTS_RUN_TOOL_H_
#define SCENCHECK_TESTS_RUN_TOOL_H_

#include <set>
#include <string>
#include <vector>

// Where the tool's standard output goes. kFirstLine is a pipe whose reader
// takes the first line and then goes away, as `scencheck x | head -1` does;
// kNotOpen leaves descriptor 1 closed, as `scencheck x >&-` does.
enum class Stdout { kFile, kClosedPipe, kDevFull, kFirstLine, kNotOpen };

struct RunResult {
  int status = -1;       // exit status; -1 if it did not exit normally
  std::string console;   // standard output, when it went to a file; the first line for kFirstLine
  std::string errors;    // standard error
  long peak_rss_kib = 0; // the child's peak resident memory
};

// Runs scencheck in dir with argv[0] "scencheck" and the given arguments,
// standard input /dev/null.
RunResult RunScencheck(const std::string& dir, const std::vector<std::string>& args,
                       Stdout out_mode = Stdout::kFile);

// The names in dir, without "." and "..".
std::set<std::string> Entries(const std::string& dir);

#endif  // SCENCHECK_TESTS_RUN_TOOL_H_
