#include "os-posix.h"

#include <errno.h>

#include <cstring>

#include "platform.h"

namespace os {

// strerror's texts vary with the C library and the locale; these are the
// ones a user meets.
std::string Reason(int error) {
  switch (error) {
    case ENOENT: return "no such file or folder";
    case ENOTDIR: return "a part of the path is not a folder";
    case EACCES: return "permission denied";
    case ELOOP: return "too many levels of symbolic links";
    case ENAMETOOLONG: return "the name is too long";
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

}  // namespace os
