// scencheck-all under a limit on its address space, as `prlimit --as` sets
// one: memory that runs out ends the run with a line of its own and status
// 2, or the run goes on with fewer threads; never the runtime's abort.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "run_tool.h"
#include "test_util.h"

#ifndef SCENCHECK_ALL_EXE
#error "SCENCHECK_ALL_EXE names the built scencheck-all"
#endif

namespace {

constexpr long kMiB = 1024 * 1024;
// A folder this large takes some 5 MiB to walk, more than the first limit
// below leaves.
constexpr int kScripts = 20000;

const std::string kOutOfMemory = "scencheck-all: out of memory: the run ends here\n";

// Under the limit, with the stack limit pinned to the usual 8 MiB, so that
// each thread's stack costs what it does on most systems.
RunResult RunLimited(const TempDir& dir, long limit, std::vector<std::string> args) {
  RunOptions options;
  options.program = "scencheck-all";
  options.wrapper = {"prlimit", "--as=" + std::to_string(limit), "--stack=" + std::to_string(8 * kMiB)};
  return ToolRun(dir.path(), args, options).Finish();
}

// Whether `scencheck-all --version` prints its version under the limit:
// under a small one the loader itself fails, by a signal.
bool StartsUnder(long limit) {
  pid_t pid = fork();
  if (pid == 0) {
    struct rlimit as = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    int null = open("/dev/null", O_WRONLY);
    if (setrlimit(RLIMIT_AS, &as) != 0 || null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(127);
    execl(SCENCHECK_ALL_EXE, "scencheck-all", "--version", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The smallest limit, to 256 KiB, under which scencheck-all starts: what
// the program itself takes.
long ProgramsOwn() {
  long low = 0;
  long high = 256 * kMiB;
  while (high - low > kMiB / 4) {
    long middle = (low + high) / 2;
    (StartsUnder(middle) ? high : low) = middle;
  }
  return high;
}

// Folder a, listed first, holds three faults; folder b the many scripts.
void MakeGame(const TempDir& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* name : {"a/1.txt", "a/2.txt", "a/3.txt"}) files.emplace_back(name, Sjis("＃a\r\n"));
  for (int i = 0; i < kScripts; ++i) files.emplace_back("b/s" + std::to_string(i) + ".txt", "*l\r\n");
  MakeFiles(dir, files);
}

class MemoryLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (OnWindowsLeg()) GTEST_SKIP() << "Wine has no limit on a program's address space";
    if (UnderAddressSanitizer() || UnderThreadSanitizer()) {
      GTEST_SKIP() << "the sanitizer's shadow memory needs an address space no limit allows";
    }
    MakeGame(dir_);
    own_ = ProgramsOwn();
  }
  TempDir dir_;
  long own_ = 0;
};

// Room for the program and not for the walk of b: what a listed stays
// listed, in order, and the run ends with one line and status 2, by
// default jobs and by one. Before, the runtime aborted, status 134.
TEST_F(MemoryLimit, MemoryThatRunsOutEndsTheRunWithALine) {
  for (std::vector<std::string> jobs : {std::vector<std::string>{}, {"-j", "1"}, {"-j", "8"}}) {
    std::vector<std::string> args = jobs;
    args.insert(args.end(), {"--no-reports", "a", "b"});
    RunResult result = RunLimited(dir_, own_ + 2 * kMiB, args);
    std::string label = jobs.empty() ? "default jobs" : jobs[1];
    EXPECT_EQ(result.status, 2) << label;
    EXPECT_EQ(result.errors, kOutOfMemory) << label;
    EXPECT_EQ(result.console, FullWidthLine("a/1.txt") + FullWidthLine("a/2.txt") + FullWidthLine("a/3.txt")) << label;
  }
}

// Room for the run, and for a few of the threads' stacks besides: the run
// starts what threads there is room for and checks every script, reports
// and all. Before, the threads took the room and the walk of b aborted.
TEST_F(MemoryLimit, ThreadsTheRoomDoesNotHoldAreDoneWithout) {
  RunResult result = RunLimited(dir_, own_ + 84 * kMiB, {"-j", "15", "a", "b"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.console, FullWidthLine("a/1.txt") + FullWidthLine("a/2.txt") + FullWidthLine("a/3.txt") +
                                SummaryLine(kScripts + 3, 3, 3, 0));
}

std::string Framed(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The server refuses a message it has no memory for, as it does one too
// large, and answers the next; before, it stopped reading there.
TEST_F(MemoryLimit, ServerRefusesAMessageItHasNoMemoryFor) {
  const std::size_t large = 60 * kMiB;
  WriteBytes(dir_ / "input", "Content-Length: " + std::to_string(large) + "\r\n\r\n" + std::string(large, ' ') +
                                 Framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})") +
                                 Framed(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})") +
                                 Framed(R"({"jsonrpc":"2.0","method":"exit"})"));
  RunOptions options;
  options.program = "scencheck-all";
  options.stdin_file = "input";
  options.wrapper = {"prlimit", "--as=" + std::to_string(own_ + 40 * kMiB)};
  RunResult result = ToolRun(dir_.path(), {"--lsp"}, options).Finish();
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.console.find(R"("message":"no memory for a message","type":1)"), std::string::npos) << result.console;
  EXPECT_NE(result.console.find(R"("id":1,"jsonrpc":"2.0","result":{"capabilities")"), std::string::npos)
      << result.console;
}

}  // namespace
