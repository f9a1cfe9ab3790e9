// The files a run writes besides standard output: the GitHub step summary
// it appends to, --output-file's file, and the folder it runs in, which a
// SARIF log names as its root. output_files-posix.cc and output_files-win32.cc implement it.
#ifndef SCENCHECK_ALL_OUTPUT_FILES_H_
#define SCENCHECK_ALL_OUTPUT_FILES_H_

#include <string>
#include <string_view>

// Opens a display path to append to, made when missing. -1 with *reason set
// on failure.
int OpenAppendFile(const std::string& path, std::string* reason);
// The size of the file open to append to; false when it cannot be told.
bool AppendFileSize(int handle, unsigned long long* size);
// Appends every byte; false with *reason set when not all went.
bool AppendToFile(int handle, std::string_view bytes, std::string* reason);
// false with *reason set when what was written may not have reached the file.
bool CloseAppendFile(int handle, std::string* reason);

// Opens a display path to write the run's output into, made when missing
// and not emptied yet: EmptyOutputFile does that before the first write.
// Writes go through AppendToFile, the close through CloseAppendFile. -1
// with *reason set on failure.
int OpenOutputFile(const std::string& path, std::string* reason);
// Empties the file opened so, if it is a regular file (not a device such
// as /dev/null or NUL); false with *reason set on failure.
bool EmptyOutputFile(int handle, std::string* reason);

// The current folder as a display path; false when it cannot be told.
bool CurrentFolder(std::string* path);

#endif  // SCENCHECK_ALL_OUTPUT_FILES_H_
