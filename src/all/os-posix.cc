#include "os-posix.h"

#include <errno.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "catalog.h"
#include "platform.h"

namespace os {

// strerror's texts vary with the C library and the locale; these are the
// ones a user meets, in the catalog's language. The rest stay as the C
// library gives them.
std::string Reason(int error) {
  switch (error) {
    case ENOENT: return Text(Msg::kNoSuchFile);
    case ENOTDIR: return Text(Msg::kNotAFolderInPath);
    case EACCES: return Text(Msg::kPermissionDenied);
    case ELOOP: return Text(Msg::kTooManyLinks);
    case ENAMETOOLONG: return Text(Msg::kNameTooLong);
    case ENOSPC: return Text(Msg::kNoSpace);
    case EDQUOT: return Text(Msg::kQuotaExceeded);
    case EROFS: return Text(Msg::kReadOnlyFileSystem);
    case EFBIG: return Text(Msg::kFileTooLarge);
    default: return std::strerror(error);
  }
}

std::string Identity(const struct stat& st) {
  std::string id(reinterpret_cast<const char*>(&st.st_dev), sizeof st.st_dev);
  id.append(reinterpret_cast<const char*>(&st.st_ino), sizeof st.st_ino);
  return id;
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int WriteAll(int fd, const char* bytes, std::size_t size) { return WriteOutput(fd, bytes, size); }

void PauseBriefly() {
  struct timespec pause = {0, 1000000};
  (void)nanosleep(&pause, nullptr);
}

void HoldUntilRemoved(const char* flag) {
  int fd = open(flag, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd >= 0) (void)close(fd);
  for (int waited = 0; waited < 120000 && access(flag, F_OK) == 0; ++waited) PauseBriefly();
}

}  // namespace os
