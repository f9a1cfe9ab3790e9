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

#include <sys/types.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "test_util.h"

// Where the tool's standard output goes. kFirstLine is a pipe whose reader
// takes the first line and then goes away, as `scencheck x | head -1` does;
// kNotOpen leaves descriptor 1 closed, as `scencheck x >&-` does;
// kPipe is a pipe read to its end; kLateReader is a non-blocking pipe that
// is read, whole, only once the tool has long filled it; kAppendToFile
// appends to RunOptions::out_file, as `>> FILE` does.
enum class Stdout {
  kFile, kClosedPipe, kDevFull, kFirstLine, kNotOpen, kPipe, kLateReader, kAppendToFile
};

struct RunOptions {
  // The project's program to run, and natively the file to run it from if
  // not the built one.
  std::string program = "scencheck";
  std::string native_exe;
  Stdout out = Stdout::kFile;
  std::string out_file;  // for kAppendToFile: a path in the run's folder
  // Natively: words that start the tool, such as setpriv or prlimit and
  // their options. They find the program on PATH, tool_dir (by default the
  // build's) first.
  std::vector<std::string> wrapper;
  std::string tool_dir;
  // Standard input is a pipe that stays open until CloseStdin, not /dev/null.
  bool stdin_pipe = false;
  // Standard input is this file, a path from the run's folder or absolute.
  std::string stdin_file;
  // On the Windows leg: the leg's program to start, if not scencheck.exe.
  std::string windows_program;
  // The locale of the run's messages: LANG natively, the UI language under
  // Wine. "C" shows scencheck-all's English.
  std::string messages_locale = "C";
};

struct RunResult {
  int status = -1;       // exit status; -1 if it did not exit normally
  std::string console;   // standard output, when it went to a file; the first line for kFirstLine
  std::string errors;    // standard error
  long peak_rss_kib = 0; // the child's peak resident memory
};

bool OnWindowsLeg();

// In a child about to start the tool: its messages in locale's language,
// whatever the tests' own environment says.
void UseMessagesLocale(const std::string& locale);

// Which sanitizer this build runs under: g++ says so by a macro, clang by
// __has_feature, which g++ before 14 lacks.
#if defined(__has_feature)
#define SCENCHECK_HAS_FEATURE(x) __has_feature(x)
#else
#define SCENCHECK_HAS_FEATURE(x) 0
#endif

// Whether this build runs under AddressSanitizer, whose runs cost more and
// keep freed memory, and whose leak check needs a process of its own.
constexpr bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || SCENCHECK_HAS_FEATURE(address_sanitizer)
  return true;
#else
  return false;
#endif
}

// Whether this build runs under ThreadSanitizer, whose runtime adds a thread
// of its own to every process.
constexpr bool UnderThreadSanitizer() {
#if defined(__SANITIZE_THREAD__) || SCENCHECK_HAS_FEATURE(thread_sanitizer)
  return true;
#else
  return false;
#endif
}

// A file name as the host must spell it for the tool to see its CP932 bytes.
// Under Wine a CP932 name shows on the host in its UTF-8 form, and the
// backslash is a separator: there the name stays UTF-8, with '/' for '\'.
std::string HostName(const std::string& utf8);

// An argument as it must be passed for the tool to receive its CP932 bytes:
// Wine converts arguments from the locale's UTF-8.
std::string ToolArgument(const std::string& utf8);

// An absolute host path as the tool names it on the leg under test.
std::string ToolPath(const std::string& host_path);

// The console's first lines for these arguments, in UTF-8: the echo of
// argv[0] as "argv[0]=scencheck" and of each argument.
std::string EchoLines(const std::vector<std::string>& args);

// The console bytes expected for a UTF-8 console text that starts with the
// tool's argv[0] echo "argv[0]=scencheck". On the Windows leg the line end
// is CR LF and argv[0] is the full Windows path Wine starts the program by.
std::string ConsoleBytes(const std::string& utf8);

// One run of the tool in dir with argv[0] "scencheck" (natively) and the
// given arguments, standard input /dev/null unless options say otherwise.
// It starts at once; Finish waits for its end. A run not finished is killed
// when the object goes.
class ToolRun {
 public:
  ToolRun(const std::string& dir, const std::vector<std::string>& args,
          const RunOptions& options = {});
  ~ToolRun();
  ToolRun(const ToolRun&) = delete;
  ToolRun& operator=(const ToolRun&) = delete;

  // Whether the run has ended, without waiting for it.
  bool Ended() const;
  // What standard output holds so far (Stdout::kFile only).
  std::string ConsoleSoFar() const;
  // Writes bytes whole to the stdin_pipe.
  bool WriteStdin(const std::string& bytes);
  void CloseStdin();
  RunResult Finish();

 private:
  RunOptions options_;
  std::unique_ptr<TempDir> capture_;
  pid_t pid_ = -1;
  int stdout_pipe_ = -1;  // the reading end, for the pipe modes
  int stdin_pipe_ = -1;   // the writing end, with stdin_pipe
};

// A run whose script is a FIFO named script in dir, which the test holds
// open for writing: the run makes its report, writes its start entry and
// waits in the script's first read until Feed. So another run can be made
// to overlap it for certain.
class WaitingRun {
 public:
  WaitingRun(const std::string& dir, const std::string& script, const RunOptions& options = {});
  ~WaitingRun();
  WaitingRun(const WaitingRun&) = delete;
  WaitingRun& operator=(const WaitingRun&) = delete;

  // Waits until the file at report starts with start_entry and the run
  // holds its script open; false if that does not come within 20 seconds.
  bool WaitForStart(const std::string& report, const std::string& start_entry);
  // Writes the script's bytes, ends it and waits for the run's end.
  RunResult Feed(const std::string& bytes);

 private:
  int fifo_ = -1;
  std::string fifo_path_;
  std::unique_ptr<ToolRun> run_;
};

// Waits until ready() holds; false if it does not within 20 seconds.
bool WaitUntil(const std::function<bool()>& ready);

// One of scencheck-all's test hooks, set for the runs a test starts while
// it lives: at the hook's point the run makes the flag file in dir and
// waits there until the test lets go.
class TestHold {
 public:
  TestHold(const TempDir& dir, const char* variable, const char* flag_name);
  ~TestHold();
  TestHold(const TestHold&) = delete;
  TestHold& operator=(const TestHold&) = delete;
  bool WaitUntilHeld() const;
  void LetGo() const;

 private:
  std::string variable_;
  std::string flag_;
};

RunResult RunScencheck(const std::string& dir, const std::vector<std::string>& args,
                       Stdout out_mode = Stdout::kFile);
RunResult RunScencheck(const std::string& dir, const std::vector<std::string>& args,
                       const RunOptions& options);

// Runs scencheck-all in dir the same way, its output to a file. native_exe,
// if given, is run in place of the built one on the native leg.
RunResult RunScencheckAll(const std::string& dir, const std::vector<std::string>& args,
                          const std::string& native_exe = "");
RunResult RunScencheckAll(const std::string& dir, const std::vector<std::string>& args,
                          RunOptions options);
// Runs scencheck-all in dir with input written whole to its standard input,
// a pipe, which is then closed.
RunResult RunScencheckAllWithStdin(const std::string& dir, const std::vector<std::string>& args,
                                   const std::string& input);

// The words that start the tool as the unprivileged user 65534, for
// RunOptions::wrapper, and a 0755 folder holding copies of scencheck and
// scencheck-all, for RunOptions::tool_dir: that user may not enter the build
// folder. Empty when that cannot be done, WhyNotAsNobody() says why: the
// tests are not run as root, the Windows leg, or that user cannot reach the
// copies or the temporary folder.
std::vector<std::string> AsNobody();
const std::string& NobodysToolDir();
const std::string& WhyNotAsNobody();

// scencheck-all's last line for these counts, in English.
std::string SummaryLine(int checked, int with_findings, int findings, int not_checked);
// The same after --fix.
std::string MendSummaryLine(int checked, int mended, int faults, int with_findings, int left, int not_checked);
// scencheck-all's line for a full-width '＃' at the start of a line of path.
std::string FullWidthLine(const std::string& path, int line = 1);
// A folder and a name in it, as the walk on the leg under test joins them.
std::string WalkJoined(const std::string& folder, const std::string& name);

// Makes each file, UTF-8 name and raw bytes, in dir, with the folders its
// name holds.
void MakeFiles(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& files);

// The names in dir, without "." and "..".
std::set<std::string> Entries(const std::string& dir);

#endif  // SCENCHECK_TESTS_RUN_TOOL_H_
