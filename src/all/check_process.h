// scencheck-all's start of scencheck: finds it beside this program, runs it
// on one script and waits for its end. check_process-posix.cc and
// check_process-win32.cc implement it.
#ifndef SCENCHECK_ALL_CHECK_PROCESS_H_
#define SCENCHECK_ALL_CHECK_PROCESS_H_

#include <cstddef>
#include <string>

// The path of the scencheck executable beside this one, or "" with *reason
// set when there is none.
std::string FindScencheck(const char* argv0, std::string* reason);

// A running scencheck.
struct CheckProcess;
enum class Console { kDropped, kCaptured };
// Starts scencheck on a tool path, its console thrown away or coming
// through a pipe. nullptr with *reason set on failure.
CheckProcess* StartCheck(const char* scencheck, const std::string& tool_path, Console console,
                         std::string* reason);
// Reads its captured console: the count, 0 at its end, -1 on an error.
long ReadCheckOutput(CheckProcess* process, char* buffer, std::size_t size);
// Waits for it to end and frees it. Returns its exit status, or -1 when it
// did not exit normally (a signal).
int WaitCheck(CheckProcess* process);

#endif  // SCENCHECK_ALL_CHECK_PROCESS_H_
