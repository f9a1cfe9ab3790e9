// The operating system, behind a few plain calls. platform-posix.cc implements
// them for Linux and other POSIX systems; a Windows build supplies the same
// calls in a sibling file. Nothing else in the tool includes a system header.
#ifndef SCENCHECK_PLATFORM_H_
#define SCENCHECK_PLATFORM_H_

#include <cstddef>

// Readies the process for a run. A console that goes away (a closed pipe)
// must not end the run.
void InitPlatform();

// Removes the file at path, if one is there. Never removes a directory.
// Whether it worked is of no interest to the caller.
void DeleteFilePath(const char* path);

// Opens path for reading raw bytes. Returns a handle, or -1 when path cannot
// be read as a file: absent, a directory, no right to read.
int OpenInput(const char* path);
// Reads up to size bytes. Returns the count, 0 at the end, -1 on a read error.
long ReadInput(int handle, char* buffer, std::size_t size);
void CloseInput(int handle);

// Opens path for appending raw bytes, creating the file if it is absent.
// Returns a handle, or -1 when it cannot be opened.
int OpenAppend(const char* path);
// Writes all size bytes. Returns 1, or 0 on a write error.
int WriteOutput(int handle, const char* bytes, std::size_t size);
// Closes the file. Returns 1, or 0 when the close reports an error.
int CloseOutput(int handle);

// Writes raw bytes to standard output. Returns 1, or 0 when they could not
// all be written.
int WriteStdout(const char* bytes, std::size_t size);

#endif  // SCENCHECK_PLATFORM_H_
