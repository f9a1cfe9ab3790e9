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
#include <string_view>
#include <vector>

#include "key_wait.h"

// Readies the process: a closed output pipe or a file-size limit must be a
// write error, not the end of the process; an interruption (SIGINT, SIGTERM,
// Ctrl-C, the console closed) removes the new file of every mend in
// progress, then ends the run as it would have.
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

// kSkipped: a symbolic link, a FIFO, a device, ...; kUnknown: the entry
// could not be examined, and may be a script or a folder.
enum class EntryKind { kFile, kFolder, kSkipped, kUnknown };

struct FolderEntry {
  std::string name;    // display text
  EntryKind kind;
  std::string reason;  // why, for kUnknown
};

// The entries of a folder, without "." and "..", in no order; an entry gone
// since the listing is left out. Returns false with *reason set to the
// whole reason when the folder cannot be read or searched.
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

// Goes to a byte offset of a handle from OpenDisplayPath, to read on from
// there. false on failure.
bool SeekInput(int handle, unsigned long long offset);

// Why the script at a display path must not be replaced by a new file, or
// "" when it may: a symbolic link or a file of several hard links (a new
// file would stand in the link's place or split the links), or read-only.
std::string ReplaceRefusal(const std::string& path);

// What a script is as opened: its identity (device and inode, or volume
// serial number and file ID), size, modification time and count of links;
// "" when unknown.
std::string OpenedFileStamp(int handle);

// A new file beside a script, to take its place once it is whole.
struct NewFile;
// Creates it in the script's folder under a name that no --ext matches:
// it holds no dot. stamp is the script's OpenedFileStamp. nullptr with
// *reason set on failure.
NewFile* CreateNewFile(const std::string& script, const std::string& stamp, std::string* reason);
// Writes all size bytes, unbuffered: the caller gathers them.
bool WriteNewFile(NewFile* file, const char* bytes, std::size_t size);
// kCannotKeep: the new file cannot keep what the script has (an extended
// attribute the run may not set), and *reason says what.
enum class Replaced { kDone, kScriptChanged, kCannotKeep, kFailed };
// Flushes the new file to disk and renames it over the script, keeping the
// script's owner and group where that is allowed, then its permissions and
// extended attributes, so that the script is at every moment either the old
// one or the new one. Right before the rename the script's path must still
// have the stamp: else kScriptChanged. Unless kDone the new file is removed
// (and for kCannotKeep and kFailed *reason set). Frees file.
Replaced ReplaceWithNewFile(NewFile* file, std::string* reason);
// Removes the new file; the script stays as it is. Frees file.
void DropNewFile(NewFile* file);

// A test hook: when SCENCHECK_ALL_TEST_HOLD names a file, a mend between
// its plan and its apply creates that file and waits until it is removed,
// so that a test can change the script there for certain.
void TestHoldMend();

// Shift-JIS (code page 932) bytes in UTF-8, appended to *utf8. false when
// they hold a sequence that is no character of the code page.
bool SjisToUtf8(std::string_view sjis, std::string* utf8);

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
// Writes to standard error, as WriteResults does to standard output.
int WriteErrors(const char* bytes, std::size_t size);
// One line to standard error.
void WriteDiagnostic(const std::string& line);

ConsoleFacts ReadConsoleFacts();
// Shows prompt (UTF-8) and waits for one key.
void WaitForKey(const char* prompt);

#endif  // SCENCHECK_ALL_ALL_PLATFORM_H_
