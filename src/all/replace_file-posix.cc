// POSIX implementation of replace_file.h.
#include "replace_file.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "catalog.h"
#include "files.h"
#include "new_file_table.h"
#include "os-posix.h"

using os::FolderOf;
using os::PauseBriefly;
using os::Identity;
using os::Reason;
using os::WriteAll;

namespace {

// One slot a job; a path longer than PATH_MAX is not opened anyway.
NewFileTable<char, 1024, 4096> new_files;

}  // namespace

void RemoveNewFilesOnEnd() {
  new_files.Sweep([](const char* path) { (void)unlink(path); }, PauseBriefly);
}

namespace {

// Whether the run is in group gid, as its own group or a supplementary one.
bool InGroup(gid_t gid) {
  if (gid == getegid()) return true;
  int n = getgroups(0, nullptr);
  if (n <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(n));
  n = getgroups(n, groups.data());
  return n > 0 && std::find(groups.begin(), groups.begin() + n, gid) != groups.begin() + n;
}

// Whether a new file beside the script can be given its owner and group:
// root may give any (fchown says at the end); any other user only their
// own files, in a group of their own or the one a setgid folder gives.
bool OwnerCanBeKept(const std::string& path, const struct stat& st) {
  if (geteuid() == 0) return true;
  if (st.st_uid != geteuid()) return false;
  if (InGroup(st.st_gid)) return true;
  struct stat folder;
  return stat(FolderOf(path).c_str(), &folder) == 0 && (folder.st_mode & S_ISGID) != 0 &&
         folder.st_gid == st.st_gid;
}

}  // namespace

Refusal ReplaceRefusal(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return {RefusalKind::kUnknown, Reason(errno)};
  if (S_ISLNK(st.st_mode)) return {RefusalKind::kLink, Text(Msg::kSymbolicLink)};
  if (st.st_nlink > 1) {
    return {RefusalKind::kLink, Say(Msg::kHardLinks, {std::to_string(st.st_nlink)})};
  }
  // Read-only means no write bit, which holds even for root, who may write
  // anything else; any other file the run may not write gets the reason.
  if ((st.st_mode & 0222) == 0) return {RefusalKind::kNoWriteAccess, Text(Msg::kReadOnly)};
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    return {RefusalKind::kNoWriteAccess, Say(Msg::kCannotWriteScript, {Reason(errno)})};
  }
  if (!OwnerCanBeKept(path, st)) return {RefusalKind::kOwner, Text(Msg::kOwnerNotKept)};
  return {};
}

std::string FolderRefusal(const std::string& script) {
  if (access(FolderOf(script).c_str(), W_OK | X_OK) != 0) return Reason(errno);
  return "";
}

namespace {

// The facts a stamp compares, in one string; the count of links too, since
// a link made meanwhile would be split from the script, and the mode.
std::string Stamp(const struct stat& st) {
  std::string stamp = Identity(st);
  long long facts[5] = {static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
                        static_cast<long long>(st.st_mtim.tv_nsec), static_cast<long long>(st.st_nlink),
                        static_cast<long long>(st.st_mode)};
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
  std::string identity;  // of the new file, once finished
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
  auto* file = new NewFile{"", script, stamp, -1, -1, ""};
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

// Gives the new file the script's owner and group: "" when it has them,
// else why not; *keeps is false when they cannot be given. Some file systems
// take a chown and keep their own owner, so the file's own word decides.
std::string KeepOwner(int fd, const struct stat& script, bool* keeps) {
  struct stat st;
  if (fstat(fd, &st) != 0) return Reason(errno);
  if (st.st_uid == script.st_uid && st.st_gid == script.st_gid) return "";
  if (fchown(fd, script.st_uid, script.st_gid) != 0 && errno != EPERM && errno != EINVAL) {
    return Reason(errno);
  }
  if (fstat(fd, &st) != 0) return Reason(errno);
  *keeps = st.st_uid == script.st_uid && st.st_gid == script.st_gid;
  return *keeps ? "" : Text(Msg::kOwnerNotKept);
}

// Gives the new file the script's mode bits. A setgid bit the run may not
// set is dropped without an error, so the file's own word decides here too.
std::string KeepMode(int fd, const struct stat& script, bool* keeps) {
  struct stat st;
  if (fchmod(fd, script.st_mode & 07777) != 0 || fstat(fd, &st) != 0) return Reason(errno);
  *keeps = (st.st_mode & 07777) == (script.st_mode & 07777);
  return *keeps ? "" : Text(Msg::kModeNotKept);
}

// The reason of the first step that fails, or "". *keeps is false when the
// new file cannot keep what the script has.
std::string FinishNewFile(NewFile* file, bool* keeps) {
  struct stat st;
  if (lstat(file->script.c_str(), &st) != 0) return Reason(errno);
  // The owner first: a change of owner clears the setuid and setgid bits,
  // even as root, so the mode comes after it.
  std::string failure = KeepOwner(file->fd, st, keeps);
  if (failure.empty()) failure = KeepMode(file->fd, st, keeps);
  if (!failure.empty()) return failure;
  failure = CopyAttributes(file->script, file->fd);
  if (!failure.empty()) {
    *keeps = false;
    return failure;
  }
  struct stat own;
  if (fstat(file->fd, &own) != 0 || fsync(file->fd) != 0) return Reason(errno);
  file->identity = Identity(own);
  int fd = file->fd;
  file->fd = -1;
  if (close(fd) != 0) return Reason(errno);
  return "";
}

// The last look at the script's path, a link not followed.
bool StillAsRead(const std::string& path, const std::string& stamp) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && Stamp(st) == stamp;
}

enum class Swap { kDone, kScriptChanged, kUnsupported, kFailed };

#if defined(SYS_renameat2) && defined(RENAME_EXCHANGE)
// Blocks SIGINT and SIGTERM on this thread while it lives, so that the
// sweep runs on another thread and waits for this one's step to end.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    (void)pthread_sigmask(SIG_BLOCK, &ending, &before_);
  }
  ~SignalsHeld() { (void)pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

int ExchangeNames(const std::string& a, const std::string& b) {
  return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE));
}

bool ExchangeUnsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// After the exchange the new file's name holds the file set aside, which is
// not the script when a save came between the last look and the exchange:
// then the two go back. Whatever is left at that name is dealt with (the old
// script or the new file removed, an author's file kept) and the name
// cleared, except when the exchange failed: then it is still the new file.
Swap SetAsideAndLook(NewFile* file, std::string* reason) {
  if (ExchangeNames(file->path, file->script) != 0) {
    int error = errno;
    if (ExchangeUnsupported(error)) return Swap::kUnsupported;
    if (error == ENOENT) return Swap::kScriptChanged;  // the script is gone
    *reason = Reason(error);
    return Swap::kFailed;
  }
  if (StillAsRead(file->path, file->stamp)) {
    (void)unlink(file->path.c_str());  // the old script
    file->path.clear();
    return Swap::kDone;
  }
  if (ExchangeNames(file->path, file->script) != 0) {
    // Both stay: the author's file at the new file's name, not removed.
    *reason = Reason(errno);
    file->path.clear();
    return Swap::kFailed;
  }
  struct stat st;
  if (lstat(file->path.c_str(), &st) == 0 && Identity(st) == file->identity) (void)unlink(file->path.c_str());
  file->path.clear();
  return Swap::kScriptChanged;
}
#endif

// Exchanges the new file and the script where the system can. The sweep of
// an interruption unlinks the new file's name, which holds the file set
// aside from the exchange to the end of this step: the old script once the
// look finds it as read (the script's path then holds the whole mended file,
// so nothing is lost), but the author's save when the look does not. So the
// step is one the sweep waits for, as for the making of a new file.
Swap ExchangeWithScript(NewFile* file, std::string* reason) {
#if defined(SYS_renameat2) && defined(RENAME_EXCHANGE)
  SignalsHeld held;
  if (!new_files.BeginMaking()) {
    for (;;) pause();  // the run is ending on a signal
  }
  Swap swap = SetAsideAndLook(file, reason);
  // A name still the new file's is the caller's to remove; any other is done.
  if (file->path.empty()) new_files.Remove(file->slot);
  new_files.EndMaking();
  return swap;
#else
  (void)file;
  (void)reason;
  return Swap::kUnsupported;
#endif
}

// Where there is no exchange: the last look, then the rename, back to back.
Swap RenameOverScript(NewFile* file, std::string* reason) {
  if (!StillAsRead(file->script, file->stamp)) return Swap::kScriptChanged;
  if (rename(file->path.c_str(), file->script.c_str()) != 0) {
    *reason = Reason(errno);
    return Swap::kFailed;
  }
  new_files.Remove(file->slot);
  file->path.clear();
  return Swap::kDone;
}

}  // namespace

Replaced ReplaceWithNewFile(NewFile* file, std::string* reason) {
  bool keeps = true;
  *reason = FinishNewFile(file, &keeps);
  if (!reason->empty()) {
    RemoveNewFile(file);
    return keeps ? Replaced::kFailed : Replaced::kCannotKeep;
  }
  // A plain look first: a script plainly changed is not even exchanged.
  Swap swap = StillAsRead(file->script, file->stamp) ? ExchangeWithScript(file, reason)
                                                     : Swap::kScriptChanged;
  if (swap == Swap::kUnsupported) swap = RenameOverScript(file, reason);
  if (swap == Swap::kDone) SyncFolder(file->script);
  // What is left at the new file's name is the new file, if anything.
  if (!file->path.empty()) (void)unlink(file->path.c_str());
  new_files.Remove(file->slot);
  delete file;
  switch (swap) {
    case Swap::kDone: return Replaced::kDone;
    case Swap::kScriptChanged: return Replaced::kScriptChanged;
    case Swap::kUnsupported:
    case Swap::kFailed: break;
  }
  return Replaced::kFailed;
}

void DropNewFile(NewFile* file) { RemoveNewFile(file); }

void TestHoldMend() {
  const char* flag = std::getenv("SCENCHECK_ALL_TEST_HOLD");
  if (flag == nullptr || *flag == '\0') return;
  os::HoldUntilRemoved(flag);
}
