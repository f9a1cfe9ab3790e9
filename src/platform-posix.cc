// POSIX implementation of platform.h.
#include "platform.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

void InitPlatform() {
  // With SIGPIPE ignored, a closed pipe on stdout is a write error that the
  // console can shrug off, and the report is still finished. Ignoring
  // SIGPIPE cannot fail, so the old handler that comes back is of no use.
  (void)signal(SIGPIPE, SIG_IGN);
}

void DeleteFilePath(const char* path) {
  // unlink, unlike remove, leaves a directory alone.
  (void)unlink(path);
}

int OpenInput(const char* path) {
  int fd;
  do {
    fd = open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  // A directory opens on POSIX but cannot be read as a script.
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

long ReadInput(int handle, char* buffer, std::size_t size) {
  ssize_t got;
  do {
    got = read(handle, buffer, size);
  } while (got < 0 && errno == EINTR);
  return got < 0 ? -1 : static_cast<long>(got);
}

void CloseInput(int handle) { (void)close(handle); }

int OpenAppend(const char* path) {
  int fd;
  do {
    fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? -1 : fd;
}

// Writes everything, across short writes and interruptions.
static int WriteFully(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t put = write(fd, bytes, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return 1;
}

int WriteOutput(int handle, const char* bytes, std::size_t size) {
  return WriteFully(handle, bytes, size);
}

int CloseOutput(int handle) { return close(handle) == 0 ? 1 : 0; }

int WriteStdout(const char* bytes, std::size_t size) {
  return WriteFully(STDOUT_FILENO, bytes, size);
}
