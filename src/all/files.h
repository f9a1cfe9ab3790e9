// scencheck-all's files and walk: what is at a path, a folder's entries,
// the forms of a path, report keys, scripts opened for reading.
// files-posix.cc and files-win32.cc implement it.
//
// Paths come in two forms. A display path is the program's own text: the
// bytes given or found on POSIX, UTF-8 on Windows (which works in UTF-16).
// A tool path is what scencheck is handed and opens: the same bytes on
// POSIX, the ANSI code page on Windows.
#ifndef SCENCHECK_ALL_FILES_H_
#define SCENCHECK_ALL_FILES_H_

#include <string>
#include <vector>

enum class PathKind { kFile, kFolder, kOther, kMissing };

struct PathFacts {
  PathKind kind;
  std::string id;      // the file's identity, for kFile and kFolder
  std::string reason;  // why, for kMissing
};

// What is at a display path, symbolic links followed.
PathFacts StatPath(const std::string& path);

// kSkipped: a symbolic link, a FIFO, a device, ...; kUnknown: the entry
// could not be examined, and may be a script or a folder; kDevice: listed
// as a file, but a name the system opens as a device (Windows' NUL.TXT),
// with reason saying so.
enum class EntryKind { kFile, kFolder, kSkipped, kUnknown, kDevice };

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

// A display path with `/` between its steps and no drive, as a patch names
// files: on POSIX the path as it is.
std::string SlashPath(const std::string& display_path);

// A display path's folder ("." for a bare name) and its last step.
struct SplitName {
  std::string folder;
  std::string name;
};
SplitName SplitPath(const std::string& display_path);

// A display folder as the system finds it, each link and "." or ".." step
// resolved: `/` between its steps and, on Windows, its drive or server
// first ("/home/a", "C:/game", "//server/share/game"), the form diff_names.h
// compares. false when the system cannot tell it.
bool PhysicalFolder(const std::string& display_folder, std::string* path);

// What makes two report paths the same file: the identity of the folder
// they name and, within it, the name as the file system compares names.
std::string ReportKey(const std::string& tool_report_path);
// The same key for a display path, which the code page need not hold.
std::string NameKey(const std::string& display_path);

// OpenDisplayPath's answer for anything but a regular file (a FIFO, a
// device, a name the system opens as a device), below 0 as every failure.
inline constexpr int kNotARegularFile = -2;

// Opens a display path for reading raw bytes; the handle works with the
// core's ReadInput and CloseInput. Nothing but a regular file is opened
// through, and no open waits: a FIFO or device is kNotARegularFile, any
// other failure -1, with *reason set either way.
int OpenDisplayPath(const std::string& path, std::string* reason);

// The identity of the regular file at a display path, links followed; ""
// when there is none. A name the system opens as a device is not opened.
std::string FileIdentity(const std::string& path);

enum class StandardStream { kOutput, kErrors };
// The identity of a standard stream when it is a regular file, else "".
std::string StreamIdentity(StandardStream stream);
// Whether two such identities, neither "", are one file.
bool SameFile(const std::string& a, const std::string& b);

// A test hook: when SCENCHECK_ALL_TEST_HOLD_OPEN names a file, the run's
// first OpenDisplayPath creates that file and waits until it is removed,
// so that a test can put something else in the script's place for certain.
void TestHoldOpen();

// Opens a display path for reading an @FILE list to its end: a regular
// file, a FIFO or pipe (a process substitution's /dev/fd/N), or the file
// that standard input is (/dev/stdin, a terminal). Any other device is
// refused: it may never end. -1 with *reason set on failure.
int OpenListPath(const std::string& path, std::string* reason);

// A handle of its own on standard input, in binary, for ReadInput and
// CloseInput. -1 with *reason set when there is none.
int OpenStandardInput(std::string* reason);

// Goes to a byte offset of a handle from OpenDisplayPath, to read on from
// there. false on failure.
bool SeekInput(int handle, unsigned long long offset);

#endif  // SCENCHECK_ALL_FILES_H_
