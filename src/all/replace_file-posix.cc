// POSIX implementation of replace_file.h.
#include "replace_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "catalog.h"
#include "files.h"
#include "new_file_table.h"
#include "os-posix.h"

using os::FolderOf;
using os::Identity;
using os::Reason;
using os::WriteAll;

namespace {

// One slot a job; a path longer than PATH_MAX is not opened anyway.
NewFileTable<char, 1024, 4096> new_files;

void PauseBriefly() {
  struct timespec pause = {0, 1000000};
  (void)nanosleep(&pause, nullptr);
}

}  // namespace

void RemoveNewFilesOnEnd() {
  new_files.Sweep([](const char* path) { (void)unlink(path); }, PauseBriefly);
}

std::string ReplaceRefusal(const std::string& path, RefusalKind* kind) {
  struct stat st;
  *kind = RefusalKind::kSystem;
  if (lstat(path.c_str(), &st) != 0) return Reason(errno);
  *kind = RefusalKind::kLink;
  if (S_ISLNK(st.st_mode)) return Text(Msg::kSymbolicLink);
  if (st.st_nlink > 1) {
    return Say(Msg::kHardLinks, {std::to_string(st.st_nlink)});
  }
  *kind = RefusalKind::kWriteAccess;
  // Root may write anything; a file without a write bit is read-only all the same.
  if (access(path.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0) return Text(Msg::kReadOnly);
  *kind = RefusalKind::kNone;
  return "";
}

std::string FolderRefusal(const std::string& script) {
  if (access(FolderOf(script).c_str(), W_OK | X_OK) != 0) return Reason(errno);
  return "";
}

namespace {

// The facts a stamp compares, in one string; the count of links too, since
// a link made meanwhile would be split from the script.
std::string Stamp(const struct stat& st) {
  std::string stamp = Identity(st);
  long long facts[4] = {static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
                        static_cast<long long>(st.st_mtim.tv_nsec), static_cast<long long>(st.st_nlink)};
  stamp.append(reinterpret_cast<const char*>(facts), sizeof facts);
  return stamp;
}

}  // namespace

std::string OpenedFileStamp(int handle) {
  struct stat st;
  return fstat(handle, &st) == 0 ? Stamp(st) : std::string();
}

struct NewFile {
  std::string path;
  std::string script;
  std::string stamp;
  int fd;
  int slot;  // in new_files
};

namespace {

std::string NewFileName(const std::string& script, unsigned serial) {
  return JoinPath(FolderOf(script), "~scencheck-mend-" + std::to_string(getpid()) + "-" +
                                        std::to_string(serial));
}

void RemoveNewFile(NewFile* file) {
  if (file->fd >= 0) (void)close(file->fd);
  (void)unlink(file->path.c_str());
  new_files.Remove(file->slot);
  delete file;
}

// A rename is on disk once its folder is.
void SyncFolder(const std::string& path) {
  int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  (void)close(fd);
}

// Creates the new file at file->path, known to the signal handler before it
// exists. The errno of the failure, or 0.
int MakeNewFile(NewFile* file) {
  file->slot = new_files.Add(file->path.c_str(), file->path.size());
  while (file->slot < 0 && file->path.size() < 4096) {
    // Every slot is some job's: one frees soon.
    PauseBriefly();
    file->slot = new_files.Add(file->path.c_str(), file->path.size());
  }
  if (file->slot < 0) return ENAMETOOLONG;
  if (!new_files.BeginMaking()) {
    for (;;) pause();  // the run is ending on a signal
  }
  file->fd = open(file->path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  int error = file->fd < 0 ? errno : 0;
  new_files.EndMaking();
  if (file->fd < 0) {
    new_files.Remove(file->slot);
    file->slot = -1;
  }
  return error;
}

}  // namespace

NewFile* CreateNewFile(const std::string& script, const std::string& stamp, std::string* reason) {
  static std::atomic<unsigned> serial{0};
  auto* file = new NewFile{"", script, stamp, -1, -1};
  int error;
  do {
    file->path = NewFileName(script, serial++);
    error = MakeNewFile(file);
  } while (error == EEXIST || error == EINTR);
  if (error != 0) {
    *reason = Reason(error);
    delete file;
    return nullptr;
  }
  return file;
}

bool WriteNewFile(NewFile* file, const char* bytes, std::size_t size, std::string* reason) {
  if (WriteAll(file->fd, bytes, size) == 1) return true;
  *reason = Reason(errno);
  return false;
}

namespace {

// Names in a list from listxattr: each ends with a zero byte.
std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> names;
  for (std::size_t start = 0; start < list.size();) {
    std::size_t end = list.find('\0', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) names.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// A value read by a getxattr-like call, which says how long it is when
// given no room; false with errno set.
template <typename Read>
bool ReadSized(Read read, std::string* value) {
  for (int tries = 0; tries < 8; ++tries) {
    ssize_t n = read(nullptr, 0);
    if (n < 0) return false;
    value->assign(static_cast<std::size_t>(n), '\0');
    if (n == 0) return true;
    ssize_t got = read(&(*value)[0], value->size());
    if (got >= 0) {
      value->resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // grown meanwhile: again
  }
  errno = ERANGE;
  return false;
}

// Gives the new file every extended attribute of the script the run can
// read (ACLs are system.posix_acl_access); "" or why one cannot be copied.
std::string CopyAttributes(const std::string& script, int fd) {
  std::string list;
  if (!ReadSized([&](char* buffer, std::size_t size) { return llistxattr(script.c_str(), buffer, size); },
                 &list)) {
    return errno == ENOTSUP ? "" : Say(Msg::kAttributesUnreadable, {Reason(errno)});
  }
  for (const std::string& name : SplitNames(list)) {
    std::string value;
    std::string present;
    if (!ReadSized([&](char* buffer, std::size_t size) {
          return lgetxattr(script.c_str(), name.c_str(), buffer, size);
        }, &value)) {
      return Say(Msg::kAttributeUnreadable, {name, Reason(errno)});
    }
    // One the new file has already (a security label given at creation)
    // need not be set again.
    if (ReadSized([&](char* buffer, std::size_t size) { return fgetxattr(fd, name.c_str(), buffer, size); },
                  &present) &&
        present == value) {
      continue;
    }
    if (fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) {
      return Say(Msg::kAttributeNotCopied, {name, Reason(errno)});
    }
  }
  return "";
}

// The reason of the first step that fails, or "". *keeps is false when the
// new file cannot keep what the script has.
std::string FinishNewFile(NewFile* file, bool* keeps) {
  struct stat st;
  if (lstat(file->script.c_str(), &st) != 0) return Reason(errno);
  // The owner first: a change of owner clears the setuid and setgid bits,
  // even as root, so the mode comes after it.
  if (geteuid() == 0 && fchown(file->fd, st.st_uid, st.st_gid) != 0) return Reason(errno);
  if (fchmod(file->fd, st.st_mode & 07777) != 0) return Reason(errno);
  std::string attributes = CopyAttributes(file->script, file->fd);
  *keeps = attributes.empty();
  if (!*keeps) return attributes;
  if (fsync(file->fd) != 0) return Reason(errno);
  int fd = file->fd;
  file->fd = -1;
  if (close(fd) != 0) return Reason(errno);
  return "";
}

}  // namespace

Replaced ReplaceWithNewFile(NewFile* file, std::string* reason) {
  bool keeps = true;
  *reason = FinishNewFile(file, &keeps);
  if (!reason->empty()) {
    RemoveNewFile(file);
    return keeps ? Replaced::kFailed : Replaced::kCannotKeep;
  }
  // The last look at the script, as close to the rename as two calls can
  // be: an edit saved in between is the only one a mend can still lose.
  struct stat st;
  bool same = lstat(file->script.c_str(), &st) == 0 && Stamp(st) == file->stamp;
  if (!same) {
    RemoveNewFile(file);
    return Replaced::kScriptChanged;
  }
  if (rename(file->path.c_str(), file->script.c_str()) != 0) {
    *reason = Reason(errno);
    RemoveNewFile(file);
    return Replaced::kFailed;
  }
  new_files.Remove(file->slot);
  SyncFolder(file->script);
  delete file;
  return Replaced::kDone;
}

void DropNewFile(NewFile* file) { RemoveNewFile(file); }

void TestHoldMend() {
  const char* flag = std::getenv("SCENCHECK_ALL_TEST_HOLD");
  if (flag == nullptr || *flag == '\0') return;
  int fd = open(flag, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd >= 0) (void)close(fd);
  // Bounded, so that a test that never lets go fails instead of hanging.
  for (int waited = 0; waited < 120000 && access(flag, F_OK) == 0; ++waited) PauseBriefly();
}
