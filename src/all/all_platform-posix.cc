// POSIX implementation of all_platform.h.
#include "all_platform.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "new_file_table.h"
#include "platform.h"

extern char** environ;

namespace {

// The reason of a failed call, in words. strerror's texts vary with the C
// library and the locale; these are the ones a user meets.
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

// Every write goes whole, across short writes and interruptions, as the
// core's writes do.
int WriteAll(int fd, const char* bytes, std::size_t size) { return WriteOutput(fd, bytes, size); }

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// What an entry is, its link not followed: the walk follows no link. 0, or
// the error that kept it from being examined.
int KindOf(const std::string& path, EntryKind* kind) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno;
  *kind = S_ISDIR(st.st_mode) ? EntryKind::kFolder
          : S_ISREG(st.st_mode) ? EntryKind::kFile
                                : EntryKind::kSkipped;
  return 0;
}

}  // namespace

struct CheckProcess {
  pid_t pid;
  int output;
};

namespace {

// One slot a job; a path longer than PATH_MAX is not opened anyway.
NewFileTable<char, 1024, 4096> new_files;

void PauseBriefly() {
  struct timespec pause = {0, 1000000};
  (void)nanosleep(&pause, nullptr);
}

// Removes the new files of the mends in progress, then ends the process as
// the signal would have. Async-signal-safe: atomics, unlink, nanosleep,
// sigaction, raise.
void EndOnSignal(int signal_number) {
  new_files.Sweep([](const char* path) { (void)unlink(path); }, PauseBriefly);
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  (void)sigemptyset(&fallback.sa_mask);
  (void)sigaction(signal_number, &fallback, nullptr);
  // Held back until the handler returns, then the default ends the run.
  (void)raise(signal_number);
}

}  // namespace

void InitAllPlatform() {
  (void)signal(SIGPIPE, SIG_IGN);
  // A file-size limit makes a write fail with EFBIG: the run says so.
  (void)signal(SIGXFSZ, SIG_IGN);
  struct sigaction on_end = {};
  on_end.sa_handler = EndOnSignal;
  (void)sigfillset(&on_end.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM}) {
    struct sigaction old = {};
    // A signal ignored when the run began (nohup, a background job) stays so.
    if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    (void)sigaction(signal_number, &on_end, nullptr);
  }
}

std::vector<std::string> ProgramArguments(int argc, char* argv[]) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string FindScencheck(const char* argv0, std::string* reason) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string own = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string(argv0);
  std::string path = FolderOf(own) + "/scencheck";
  if (IsExecutableFile(path)) return path;
  *reason = "cannot find scencheck beside scencheck-all: " + path;
  return "";
}

unsigned CoreCount() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

PathFacts StatPath(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return {PathKind::kMissing, "", Reason(errno)};
  if (S_ISREG(st.st_mode)) return {PathKind::kFile, Identity(st), ""};
  if (S_ISDIR(st.st_mode)) return {PathKind::kFolder, Identity(st), ""};
  return {PathKind::kOther, "", ""};
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries, std::string* reason) {
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) {
    *reason = "cannot read the folder: " + Reason(errno);
    return false;
  }
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* e = readdir(dir);
    if (e == nullptr) {
      error = errno;
      break;
    }
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry entry{name, EntryKind::kUnknown, ""};
    int failed = KindOf(JoinPath(path, name), &entry.kind);
    if (failed == ENOENT) continue;
    // Its ancestors were searched to open it: the folder itself may be read
    // but not searched, so none of its entries can be examined.
    if (failed == EACCES) {
      (void)closedir(dir);
      *reason = "cannot search the folder: " + Reason(EACCES);
      return false;
    }
    if (failed != 0) entry.reason = Reason(failed);
    entries->push_back(std::move(entry));
  }
  (void)closedir(dir);
  if (error != 0) {
    *reason = "cannot read the folder: " + Reason(error);
    return false;
  }
  return true;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool ToToolPath(const std::string& path, std::string* tool_path) {
  *tool_path = path;
  return true;
}

std::string ToDisplayPath(const std::string& tool_path) { return tool_path; }

std::string ReportKey(const std::string& tool_report_path) {
  std::size_t slash = tool_report_path.rfind('/');
  std::string name = slash == std::string::npos ? tool_report_path : tool_report_path.substr(slash + 1);
  struct stat st;
  if (stat(FolderOf(tool_report_path).c_str(), &st) != 0) return "path:" + tool_report_path;
  return "id:" + Identity(st) + "/" + name;
}

int OpenDisplayPath(const std::string& path, std::string* reason) {
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *reason = Reason(errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    (void)close(fd);
    *reason = "not a regular file";
    return -1;
  }
  return fd;
}

CheckProcess* StartCheck(const char* scencheck, const std::string& tool_path, Console console,
                         std::string* reason) {
  int fds[2] = {-1, -1};
  if (console == Console::kCaptured && pipe2(fds, O_CLOEXEC) != 0) {
    *reason = Reason(errno);
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (console == Console::kCaptured) {
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string program = scencheck;
  std::string argument = tool_path;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid;
  int error = posix_spawn(&pid, scencheck, &actions, nullptr, argv, environ);
  // Under a process limit a thread that has just ended still counts for a
  // moment. Once the waits have not helped, the limit is the user's own:
  // no further start waits.
  static std::atomic<bool> waits_help{true};
  for (int wait_ms = 1; error == EAGAIN && wait_ms <= 64 && waits_help.load(); wait_ms *= 2) {
    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
    error = posix_spawn(&pid, scencheck, &actions, nullptr, argv, environ);
  }
  if (error == EAGAIN) waits_help = false;
  posix_spawn_file_actions_destroy(&actions);
  if (fds[1] >= 0) (void)close(fds[1]);
  if (error != 0) {
    if (fds[0] >= 0) (void)close(fds[0]);
    *reason = Reason(error);
    return nullptr;
  }
  return new CheckProcess{pid, fds[0]};
}

long ReadCheckOutput(CheckProcess* process, char* buffer, std::size_t size) {
  ssize_t got;
  do {
    got = read(process->output, buffer, size);
  } while (got < 0 && errno == EINTR);
  return got < 0 ? -1 : static_cast<long>(got);
}

int WaitCheck(CheckProcess* process) {
  if (process->output >= 0) (void)close(process->output);
  int status = 0;
  pid_t got;
  do {
    got = waitpid(process->pid, &status, 0);
  } while (got < 0 && errno == EINTR);
  delete process;
  if (got < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int WriteResults(const char* bytes, std::size_t size) { return WriteAll(STDOUT_FILENO, bytes, size); }

void WriteDiagnostic(const std::string& line) {
  std::string text = line + "\n";
  (void)WriteAll(STDERR_FILENO, text.data(), text.size());
}

ConsoleFacts ReadConsoleFacts() { return {false, 0, false}; }

void WaitForKey(const char* /*prompt*/) {}

bool SeekInput(int handle, unsigned long long offset) {
  return lseek(handle, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

std::string ReplaceRefusal(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return Reason(errno);
  if (S_ISLNK(st.st_mode)) return "a symbolic link: a new file in its place would replace the link";
  if (st.st_nlink > 1) {
    return "it has " + std::to_string(st.st_nlink) +
           " hard links: a new file in its place would split them";
  }
  // Root may write anything; a file without a write bit is read-only all the same.
  if (access(path.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0) return "the script is read-only";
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

bool WriteNewFile(NewFile* file, const char* bytes, std::size_t size) {
  return WriteAll(file->fd, bytes, size) == 1;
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
    return errno == ENOTSUP ? "" : "its extended attributes cannot be read: " + Reason(errno);
  }
  for (const std::string& name : SplitNames(list)) {
    std::string value;
    std::string present;
    if (!ReadSized([&](char* buffer, std::size_t size) {
          return lgetxattr(script.c_str(), name.c_str(), buffer, size);
        }, &value)) {
      return "its extended attribute " + name + " cannot be read: " + Reason(errno);
    }
    // One the new file has already (a security label given at creation)
    // need not be set again.
    if (ReadSized([&](char* buffer, std::size_t size) { return fgetxattr(fd, name.c_str(), buffer, size); },
                  &present) &&
        present == value) {
      continue;
    }
    if (fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) {
      return "its extended attribute " + name + " cannot be copied: " + Reason(errno);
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

bool SjisToUtf8(std::string_view sjis, std::string* utf8) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  // iconv_open fails with (iconv_t)-1; compared as a number, not made a pointer.
  if (reinterpret_cast<std::intptr_t>(cd) == -1) return false;
  std::string in(sjis);
  char* from = in.data();
  std::size_t left = in.size();
  bool ok = true;
  char block[4096];
  while (ok && left > 0) {
    char* to = block;
    std::size_t room = sizeof block;
    std::size_t got = iconv(cd, &from, &left, &to, &room);
    utf8->append(block, static_cast<std::size_t>(to - block));
    if (got == static_cast<std::size_t>(-1) && errno != E2BIG) ok = false;
  }
  (void)iconv_close(cd);
  return ok;
}

int WriteErrors(const char* bytes, std::size_t size) { return WriteAll(STDERR_FILENO, bytes, size); }
