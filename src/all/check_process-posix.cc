// POSIX implementation of check_process.h.
#include "check_process.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "os-posix.h"

// Runs a child program on one script with POSIX calls and brings back its output and exit status.
// StartCheck spawns the child and returns a heap record of its pid and, if captured, the pipe's
// read end. ReadCheckOutput drains that pipe; WaitCheck closes it, reaps the child and frees the
// record. Each successful start therefore needs one WaitCheck, after the last read.
extern char** environ;

using os::FolderOf;
using os::Reason;

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

struct CheckProcess {
  pid_t pid;
  // The pipe's read end, or -1 when the console is dropped.
  int output;
};

std::string FindScencheck(const char* argv0, std::string* reason) {
  char self[4096];
  // readlink writes no terminating zero, so the string is built from the count n; on failure argv0
  // serves instead.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string own = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string(argv0);
  std::string path = FolderOf(own) + "/scencheck";
  if (IsExecutableFile(path)) return path;
  *reason = "cannot find scencheck beside scencheck-all: " + path;
  return "";
}

CheckProcess* StartCheck(const char* scencheck, const std::string& tool_path, Console console,
                         std::string* reason) {
  int fds[2] = {-1, -1};
  // Close-on-exec keeps these ends out of children that other threads start; the copy that dup2
  // puts on descriptor 1 stays open in this child.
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
  // The waits double from 1 to 64 ms: at most seven retries and 127 ms.
  for (int wait_ms = 1; error == EAGAIN && wait_ms <= 64 && waits_help.load(); wait_ms *= 2) {
    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
    error = posix_spawn(&pid, scencheck, &actions, nullptr, argv, environ);
  }
  if (error == EAGAIN) waits_help = false;
  posix_spawn_file_actions_destroy(&actions);
  // While this process held the write end, reading would never return 0.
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
  // Closed before the wait, so that a child still writing fails instead of blocking on a full
  // pipe.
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
