// What the POSIX files of the companion's platform layer share: reasons in
// words, file identities, a path's folder and whole writes. POSIX code only.
#ifndef SCENCHECK_ALL_OS_POSIX_H_
#define SCENCHECK_ALL_OS_POSIX_H_

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace os {

// The reason of a failed call, in words.
std::string Reason(int error);

// Device and inode, as bytes to compare.
std::string Identity(const struct stat& st);

// The folder of a path: "." for a bare name, "/" for one in the root.
std::string FolderOf(const std::string& path);

// Every write goes whole, across short writes and interruptions, as the
// core's writes do. 1 on success, 0 when not everything was written.
int WriteAll(int fd, const char* bytes, std::size_t size);

// A millisecond's wait.
void PauseBriefly();

// A test hook's wait: makes the file at flag and waits until the test
// removes it, two minutes at most, so that a test that never lets go
// fails instead of hanging.
void HoldUntilRemoved(const char* flag);

}  // namespace os

#endif  // SCENCHECK_ALL_OS_POSIX_H_
