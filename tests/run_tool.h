// Runs the built scencheck as a child process, the way a user or a pipeline
// would, and collects what it printed and how it ended.
//
// Two legs share the cases: the native tool, and scencheck.exe under Wine.
// The Windows leg is chosen by SCENCHECK_WINDOWS_LEG, the folder that holds
// scencheck.exe and wine-run, the script that starts a program under the
// tests' own Wine set-up. The helpers below turn a case's UTF-8 texts into
// what the leg under test must be given and will show.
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

bool OnWindowsLeg();

// A file name as the host must spell it for the tool to see its CP932 bytes.
// Under Wine a CP932 name shows on the host in its UTF-8 form, and the
// backslash is a separator: there the name stays UTF-8, with '/' for '\'.
std::string HostName(const std::string& utf8);

// An argument as it must be passed for the tool to receive its CP932 bytes:
// Wine converts arguments from the locale's UTF-8.
std::string ToolArgument(const std::string& utf8);

// An absolute host path as the tool names it on the leg under test.
std::string ToolPath(const std::string& host_path);

// The console bytes expected for a UTF-8 console text that starts with the
// tool's argv[0] echo "argv[0]=scencheck". On the Windows leg the line end
// is CR LF and argv[0] is the full Windows path Wine starts the program by.
std::string ConsoleBytes(const std::string& utf8);

// Runs scencheck in dir with argv[0] "scencheck" (natively) and the given
// arguments, standard input /dev/null.
RunResult RunScencheck(const std::string& dir, const std::vector<std::string>& args,
                       Stdout out_mode = Stdout::kFile);

// Runs scencheck-all in dir the same way, its output to a file. native_exe,
// if given, is run in place of the built one on the native leg.
RunResult RunScencheckAll(const std::string& dir, const std::vector<std::string>& args,
                          const std::string& native_exe = "");

// The names in dir, without "." and "..".
std::set<std::string> Entries(const std::string& dir);

#endif  // SCENCHECK_TESTS_RUN_TOOL_H_
