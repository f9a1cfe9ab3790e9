/*
 * Opens, empties, writes and closes the run's output files as plain descriptors. A file opened to
 * append keeps its content and takes each write at its end. An output file keeps its content only
 * until EmptyOutputFile cuts it, which must come before the first write. Both kinds share
 * AppendToFile and CloseAppendFile.
 */
#include "output_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "catalog.h"
#include "os-posix.h"

int OpenAppendFile(const std::string& path, std::string* reason) {
  int fd;
  do {
    fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) *reason = os::Reason(errno);
  return fd;
}

bool AppendFileSize(int handle, unsigned long long* size) {
  struct stat st;
  if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *size = static_cast<unsigned long long>(st.st_size);
  return true;
}

int OpenOutputFile(const std::string& path, std::string* reason) {
  int fd;
  do {
    // No O_TRUNC, since the old content must survive the open. O_NOCTTY keeps a terminal named as
    // the file from becoming the controlling one.
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) *reason = os::Reason(errno);
  return fd;
}

bool EmptyOutputFile(int handle, std::string* reason) {
  struct stat st;
  if (fstat(handle, &st) != 0) {
    *reason = os::Reason(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) return true;
  if (ftruncate(handle, 0) == 0 && lseek(handle, 0, SEEK_SET) == 0) return true;
  *reason = os::Reason(errno);
  return false;
}

bool AppendToFile(int handle, std::string_view bytes, std::string* reason) {
  // Cleared so that an old error is not taken for the reason when a write falls short without one.
  errno = 0;
  if (os::WriteAll(handle, bytes.data(), bytes.size())) return true;
  *reason = errno != 0 ? os::Reason(errno) : Text(Msg::kNotEveryByte);
  return false;
}

bool CloseAppendFile(int handle, std::string* reason) {
  // A close interrupted leaves the descriptor closed on Linux: not retried.
  if (close(handle) == 0) return true;
  *reason = os::Reason(errno);
  return false;
}

bool CurrentFolder(std::string* path) {
  std::vector<char> buffer(4096);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) {
      *path = buffer.data();
      return true;
    }
    // Only a path too long for the buffer is tried again, with sizes doubling from 4096 to 2097152
    // at the last.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return false;
    buffer.resize(buffer.size() * 2);
  }
}
