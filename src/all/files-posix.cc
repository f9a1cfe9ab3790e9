// POSIX implementation of files.h.
#include "files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <utility>

#include "catalog.h"
#include "os-posix.h"

using os::FolderOf;
using os::Identity;
using os::Reason;

namespace {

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
    *reason = Say(Msg::kCannotReadFolder, {Reason(errno)});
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
      *reason = Say(Msg::kCannotSearchFolder, {Reason(EACCES)});
      return false;
    }
    if (failed != 0) entry.reason = Reason(failed);
    entries->push_back(std::move(entry));
  }
  (void)closedir(dir);
  if (error != 0) {
    *reason = Say(Msg::kCannotReadFolder, {Reason(error)});
    return false;
  }
  return true;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string SlashPath(const std::string& display_path) { return display_path; }

SplitName SplitPath(const std::string& display_path) {
  std::size_t slash = display_path.rfind('/');
  return {FolderOf(display_path), slash == std::string::npos ? display_path : display_path.substr(slash + 1)};
}

bool PhysicalFolder(const std::string& display_folder, std::string* path) {
  char* resolved = realpath(display_folder.c_str(), nullptr);
  if (resolved == nullptr) return false;
  *path = resolved;
  std::free(resolved);
  return true;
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

std::string NameKey(const std::string& display_path) { return ReportKey(display_path); }

namespace {

// Opens path for reading; -1 with *reason set. With O_NONBLOCK in flags
// the open itself does not wait, as it would for a FIFO with no writer.
int OpenFor(const std::string& path, int flags, struct stat* st, std::string* reason) {
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *reason = Reason(errno);
    return -1;
  }
  if (fstat(fd, st) != 0) {
    *reason = Reason(errno);
    (void)close(fd);
    return -1;
  }
  return fd;
}

// Refuses an open handle: closes it and says why.
int Refuse(int fd, const char* refusal, int answer, std::string* reason) {
  (void)close(fd);
  *reason = refusal;
  return answer;
}

}  // namespace

void TestHoldOpen() {
  static std::atomic<bool> held{false};
  const char* flag = std::getenv("SCENCHECK_ALL_TEST_HOLD_OPEN");
  if (flag == nullptr || *flag == '\0' || held.exchange(true)) return;
  os::HoldUntilRemoved(flag);
}

int OpenDisplayPath(const std::string& path, std::string* reason) {
  TestHoldOpen();
  struct stat st;
  int fd = OpenFor(path, O_NONBLOCK, &st, reason);
  if (fd < 0) return -1;
  if (!S_ISREG(st.st_mode)) return Refuse(fd, Text(Msg::kNotRegularFile), kNotARegularFile, reason);
  // A regular file never blocks; the flag goes for the reads' sake alone.
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    *reason = Reason(errno);
    (void)close(fd);
    return -1;
  }
  return fd;
}

std::string FileIdentity(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  return Identity(st);
}

std::string StreamIdentity(StandardStream stream) {
  struct stat st;
  int fd = stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return "";
  return Identity(st);
}

bool SameFile(const std::string& a, const std::string& b) { return a == b; }

int OpenListPath(const std::string& path, std::string* reason) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    *reason = Reason(errno);
    return -1;
  }
  // /dev/stdin, /dev/fd/0: standard input itself, whatever it is, is read
  // on its own descriptor (a socket cannot be opened by name). Any other
  // device is not opened: /dev/zero or /dev/urandom would never end.
  struct stat in;
  bool is_stdin = fstat(STDIN_FILENO, &in) == 0 && in.st_dev == st.st_dev && in.st_ino == st.st_ino;
  if (is_stdin && !S_ISREG(st.st_mode)) return OpenStandardInput(reason);
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
    *reason = Text(Msg::kNotAList);
    return -1;
  }
  // This open waits for a FIFO's writer, as a list's reader should.
  int fd = OpenFor(path, 0, &st, reason);
  if (fd < 0) return -1;
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) return Refuse(fd, Text(Msg::kNotAList), -1, reason);
  return fd;
}

int OpenStandardInput(std::string* reason) {
  int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (fd < 0) *reason = errno == EBADF ? Text(Msg::kStdinNotOpen) : Reason(errno);
  return fd;
}

bool SeekInput(int handle, unsigned long long offset) {
  return lseek(handle, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}
