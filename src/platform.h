// The operating system, behind a few plain calls. platform-posix.cc implements
// them for Linux and other POSIX systems; a Windows build supplies the same
// calls in a sibling file. Nothing else in the tool includes a system header.
#ifndef SCENCHECK_PLATFORM_H_
#define SCENCHECK_PLATFORM_H_

#include <cstddef>

// Readies the process for a run. A console that goes away (a closed pipe)
// must not end the run.
void InitPlatform();

// What DeleteFilePath found.
enum class DeleteResult {
  kDeleted,  // a file was there and is gone
  kAbsent,   // nothing was there
  kRefused,  // something is there and stays: a directory, a read-only file,
             // a folder or file the run may not change
};

// Removes the file at path, if one is there. Never removes a directory, and
// leaves a read-only file alone on every system, as Windows does.
DeleteResult DeleteFilePath(const char* path);

// Opens path for reading raw bytes. Returns a handle, or -1 when path cannot
// be read as a file: absent, a directory, no right to read.
int OpenInput(const char* path);
// Reads up to size bytes. Returns the count, 0 at the end, -1 on a read error.
long ReadInput(int handle, char* buffer, std::size_t size);
void CloseInput(int handle);

// Which file a report handle is on, and what may be done with it.
struct ReportFile {
  unsigned long long volume;  // device, or the volume's serial number
  unsigned long long index;   // inode, or the file index
  unsigned long links;        // names the file has
  unsigned long long size;    // bytes in it when it was opened
  bool read_only;             // no write permission bit, or the read-only attribute
};

enum class ReportOpen {
  kCreateNew,  // make the file; fail if anything is at the path
  kExisting,   // open the file that is there; never make one
};

// Opens the report at path for appending raw bytes and describes it in
// *file. Only a regular file is ever opened, and never through a symbolic
// link or reparse point at the path; a FIFO cannot block the open. Returns
// a handle, or -1.
int OpenReport(const char* path, ReportOpen how, ReportFile* file);
// Takes an exclusive advisory lock on the whole file for as long as the
// handle stays open, without waiting. Returns 1, or 0 when another handle
// holds it or locking fails.
int LockReport(int handle);
// Opens the report for one entry: a handle for WriteOutput on the file at
// path, described in *file as OpenReport does, or -1. held is the run's own
// handle on its report, locked, and held_file that file as OpenReport
// described it. A system may hand back held itself instead of opening path,
// and then only while path still names that file; any other handle is the
// caller's to close with CloseOutput.
int OpenReportEntry(int held, const ReportFile& held_file, const char* path, ReportFile* file);
// Cuts the file back to size bytes. Returns 1, or 0 on failure.
int TruncateReport(int handle, unsigned long long size);
// Writes all size bytes. Returns 1, or 0 on a write error.
int WriteOutput(int handle, const char* bytes, std::size_t size);
// Closes the file. Returns 1, or 0 when the close reports an error.
int CloseOutput(int handle);

// 1 when standard output and the file at path are one and the same regular
// file (as after `scencheck s.txt >> s.txt`), 0 otherwise.
int StdoutIsFile(const char* path);

// Writes raw bytes to standard output, waiting while a non-blocking output
// is full. Returns 1, or 0 when they could not all be written.
int WriteStdout(const char* bytes, std::size_t size);

// Why the calling thread's last failed call of the calls above failed:
// the system's code (errno; on Windows GetLastError's), one of the tool's
// own codes below, or 0 when neither is known. Read it right after the
// failure: any later call may change it.
int LastPlatformError();

// The tool's own codes, for what no system call refused. Every system code
// is positive. The report's own refusals (check_report.h) share the list.
constexpr int kRefusedNotRegular = -1;   // a folder, device, FIFO or link at the path
constexpr int kRefusedReadOnly = -2;     // a read-only file, which the run leaves as it is
constexpr int kRefusedHeld = -3;         // another run holds the report locked
constexpr int kRefusedOtherNames = -4;   // an old report with other names, which emptying it would empty too
constexpr int kRefusedReplaced = -5;     // the path names another file than the run's report now

#endif  // SCENCHECK_PLATFORM_H_
