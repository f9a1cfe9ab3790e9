// scencheck-all's door to the operating system. all_platform-posix.cc and
// all_platform-win32.cc implement it; nothing else in src/all includes a
// system header.
//
// Paths come in two forms. A display path is the program's own text: the
// bytes given or found on POSIX, UTF-8 on Windows (which works in UTF-16).
// A tool path is what scencheck is handed and opens: the same bytes on
// POSIX, the ANSI code page on Windows.
#ifndef SCENCHECK_ALL_ALL_PLATFORM_H_
#define SCENCHECK_ALL_ALL_PLATFORM_H_

#include <cstddef>
#include <string>
#include <vector>

#include "key_wait.h"

// Readies the process: a closed output pipe must be a write error, not the
// end of the process.
void InitAllPlatform();

// The arguments after the program's name, as display text.
std::vector<std::string> ProgramArguments(int argc, char* argv[]);

// The path of the scencheck executable beside this one, or "" with *reason
// set when there is none.
std::string FindScencheck(const char* argv0, std::string* reason);

unsigned CoreCount();

enum class PathKind { kFile, kFolder, kOther, kMissing };

struct PathFacts {
  PathKind kind;
  std::string id;      // the file's identity, for kFile and kFolder
  std::string reason;  // why, for kMissing
};

// What is at a display path, symbolic links followed.
PathFacts StatPath(const std::string& path);

enum class EntryKind { kFile, kFolder, kSkipped };

struct FolderEntry {
  std::string name;  // display text
  EntryKind kind;    // kSkipped: a link to a folder, a FIFO, a device, ...
};

// The entries of a folder, without "." and "..", in no order. Returns false
// with *reason set when it cannot be read.
bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries, std::string* reason);

// A display path and a name in it.
std::string JoinPath(const std::string& folder, const std::string& name);

// The tool path of a display path; false when the ANSI code page cannot
// hold every character of it.
bool ToToolPath(const std::string& path, std::string* tool_path);
// The display form of a tool path.
std::string ToDisplayPath(const std::string& tool_path);

// What makes two report paths the same file: the identity of the folder
// they name and, within it, the name as the file system compares names.
std::string ReportKey(const std::string& tool_report_path);

// Opens a display path for reading raw bytes; the handle works with the
// core's ReadInput and CloseInput. -1 with *reason set on failure.
int OpenDisplayPath(const std::string& path, std::string* reason);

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

// Writes to standard output: UTF-8 bytes, or Unicode to a Windows console.
// Returns 0 when not everything could be written.
int WriteResults(const char* bytes, std::size_t size);
// One line to standard error.
void WriteDiagnostic(const std::string& line);

ConsoleFacts ReadConsoleFacts();
// Shows prompt (UTF-8) and waits for one key.
void WaitForKey(const char* prompt);

#endif  // SCENCHECK_ALL_ALL_PLATFORM_H_
