// POSIX implementation of console_io.h.
#include "console_io.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "os-posix.h"
#include "replace_file.h"

using os::WriteAll;

namespace {

// Removes the new files of the mends in progress, then ends the process as
// the signal would have. Async-signal-safe: RemoveNewFilesOnEnd, sigaction,
// raise.
void EndOnSignal(int signal_number) {
  RemoveNewFilesOnEnd();
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  (void)sigemptyset(&fallback.sa_mask);
  (void)sigaction(signal_number, &fallback, nullptr);
  // Held back until the handler returns, then the default ends the run.
  (void)raise(signal_number);
}

// Under a limit on the address space, glibc's heap of a thread's own (64
// MiB of it, taken at the thread's first allocation whenever it fits)
// would take the room the walk and the reports need: the threads share
// one heap. Without a cap, in 300 runs of a limited test game, 9 ran out.
void ShareOneHeapUnderALimit() {
#if defined(__GLIBC__)
  struct rlimit limit = {};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) (void)mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace

void InitAllPlatform() {
  ShareOneHeapUnderALimit();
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

int WriteResults(const char* bytes, std::size_t size) {
  return OutputLeftUnwritten() || WriteAll(STDOUT_FILENO, bytes, size);
}

int WriteBytes(const char* bytes, std::size_t size) { return WriteResults(bytes, size); }

int WriteErrors(const char* bytes, std::size_t size) {
  return ErrorsLeftUnwritten() || WriteAll(STDERR_FILENO, bytes, size);
}

bool OutputReaderGone() {
  // A pipe's writing end polls as an error once its last reader has gone.
  struct pollfd out = {STDOUT_FILENO, POLLOUT, 0};
  int ready;
  do {
    ready = poll(&out, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && (out.revents & POLLERR) != 0;
}

ConsoleFacts ReadConsoleFacts() { return {false, 0, false}; }

void WaitForKey(const char* /*prompt*/) {}

Language UserLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(name);
    if (value != nullptr && *value != '\0') return LanguageOfLocale(value);
  }
  return Language::kEnglish;
}
