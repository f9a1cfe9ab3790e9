// POSIX implementation of platform.h.
#include "platform.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

void InitPlatform() {
  // With these ignored, a closed pipe on stdout or a file-size limit is a
  // write error that the run reports, not the end of the process.
  (void)signal(SIGPIPE, SIG_IGN);
  (void)signal(SIGXFSZ, SIG_IGN);
}

// Why this thread's last failed call failed: see LastPlatformError.
static thread_local int last_error = 0;

static void KeepError(int code) { last_error = code; }

int LastPlatformError() { return last_error; }

static bool IsReadOnly(const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

DeleteResult DeleteFilePath(const char* path) {
  // A read-only file stays, as on Windows: unlink would take it whenever its
  // folder is writable. unlink, unlike remove, leaves a directory alone.
  struct stat st;
  if (lstat(path, &st) != 0) return errno == ENOENT || errno == ENOTDIR ? DeleteResult::kAbsent
                                                                         : DeleteResult::kRefused;
  if (S_ISREG(st.st_mode) && IsReadOnly(st)) return DeleteResult::kRefused;
  if (unlink(path) == 0) return DeleteResult::kDeleted;
  // Gone between the two calls: nothing is there now either way.
  return errno == ENOENT ? DeleteResult::kAbsent : DeleteResult::kRefused;
}

int OpenInput(const char* path) {
  int fd;
  do {
    fd = open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    KeepError(errno);
    return -1;
  }
  // A directory opens on POSIX but cannot be read as a script.
  struct stat st;
  const bool described = fstat(fd, &st) == 0;
  if (!described || S_ISDIR(st.st_mode)) {
    KeepError(described ? kRefusedNotRegular : errno);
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
  if (got < 0) {
    KeepError(errno);
    return -1;
  }
  return static_cast<long>(got);
}

void CloseInput(int handle) { (void)close(handle); }

// The report is held open while the console writes: on a descriptor below
// 3 it would stand in for a closed standard output and take its bytes.
static int AboveStandardStreams(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) KeepError(errno);
  (void)close(fd);
  return moved;
}

// Why the report's open failed, in the terms a user knows: what stands at
// the path when that is no regular file (O_NOFOLLOW's ELOOP for a link,
// ENXIO for a FIFO without a reader), and a file without write permission
// as read-only, whoever the run is.
static int ReportOpenError(const char* path, int error) {
  if (error == EISDIR || error == ELOOP || error == ENXIO) return kRefusedNotRegular;
  struct stat st;
  if (error == EACCES && lstat(path, &st) == 0 && S_ISREG(st.st_mode) && IsReadOnly(st)) {
    return kRefusedReadOnly;
  }
  return error;
}

int OpenReport(const char* path, ReportOpen how, ReportFile* file) {
  // O_NOFOLLOW refuses a link at the path; O_NONBLOCK keeps a FIFO from
  // holding the open until a reader comes; O_NOCTTY keeps a terminal from
  // becoming ours. What opens is looked at before a byte is written.
  int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (how == ReportOpen::kCreateNew) flags |= O_CREAT | O_EXCL;
  int fd;
  do {
    fd = open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    KeepError(ReportOpenError(path, errno));
    return -1;
  }
  fd = AboveStandardStreams(fd);
  if (fd < 0) return -1;
  struct stat st;
  const bool described = fstat(fd, &st) == 0;
  if (!described || !S_ISREG(st.st_mode)) {
    KeepError(described ? kRefusedNotRegular : errno);
    (void)close(fd);
    return -1;
  }
  file->volume = static_cast<unsigned long long>(st.st_dev);
  file->index = static_cast<unsigned long long>(st.st_ino);
  file->links = static_cast<unsigned long>(st.st_nlink);
  file->size = static_cast<unsigned long long>(st.st_size);
  file->read_only = IsReadOnly(st);
  return fd;
}

int LockReport(int handle) {
  // flock, not fcntl: a fcntl lock goes with any close of the file in this
  // process, and every entry opens and closes the file anew.
  int locked;
  do {
    locked = flock(handle, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) return 1;
  KeepError(errno == EWOULDBLOCK ? kRefusedHeld : errno);
  return 0;
}

int OpenReportEntry(int /*held*/, const ReportFile& /*held_file*/, const char* path,
                    ReportFile* file) {
  // The path opened anew: the caller compares the file it finds with the
  // held one, and a closed descriptor takes no flock with it.
  return OpenReport(path, ReportOpen::kExisting, file);
}

int TruncateReport(int handle, unsigned long long size) {
  int cut;
  do {
    cut = ftruncate(handle, static_cast<off_t>(size));
  } while (cut != 0 && errno == EINTR);
  if (cut == 0) return 1;
  KeepError(errno);
  return 0;
}

int WriteOutput(int handle, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t put = write(handle, bytes, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      KeepError(errno);
      return 0;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return 1;
}

int CloseOutput(int handle) {
  if (close(handle) == 0) return 1;
  KeepError(errno);
  return 0;
}

int StdoutIsFile(const char* path) {
  struct stat out;
  struct stat file;
  if (fstat(STDOUT_FILENO, &out) != 0 || stat(path, &file) != 0) return 0;
  return S_ISREG(out.st_mode) && S_ISREG(file.st_mode) && out.st_dev == file.st_dev &&
                 out.st_ino == file.st_ino
             ? 1
             : 0;
}

// A parent may hand us a non-blocking pipe and read it late: wait until it
// takes more. Returns 0 only when waiting itself fails.
static int WaitForStdout() {
  struct pollfd out = {STDOUT_FILENO, POLLOUT, 0};
  int ready;
  do {
    ready = poll(&out, 1, -1);
  } while (ready < 0 && errno == EINTR);
  // On POLLERR or POLLHUP the next write fails with the real error.
  return ready > 0 ? 1 : 0;
}

int WriteStdout(const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t put = write(STDOUT_FILENO, bytes, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitForStdout()) continue;
      return 0;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return 1;
}
