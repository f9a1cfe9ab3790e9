#include "run_tool.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "test_util.h"

namespace {

// The folder of the Windows leg, or "" on the native leg.
std::string WindowsLegDir() {
  const char* dir = std::getenv("SCENCHECK_WINDOWS_LEG");
  return dir != nullptr ? dir : "";
}

// The path Wine gives a program it starts from a host path: drive Z: is /.
std::string WinePath(std::string host_path) {
  for (char& c : host_path) {
    if (c == '/') c = '\\';
  }
  return "Z:" + host_path;
}

// The command line that starts a program of the project on the leg under
// test.
std::vector<std::string> ToolCommand(const std::string& program,
                                     const std::vector<std::string>& args) {
  std::vector<std::string> words;
  if (OnWindowsLeg()) {
    words = {WindowsLegDir() + "/wine-run", WindowsLegDir() + "/" + program + ".exe"};
  } else {
    words = {program};
  }
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

}  // namespace

bool OnWindowsLeg() { return !WindowsLegDir().empty(); }

std::string HostName(const std::string& utf8) {
  if (!OnWindowsLeg()) return Sjis(utf8);
  std::string name = utf8;
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

std::string ToolArgument(const std::string& utf8) {
  return OnWindowsLeg() ? utf8 : Sjis(utf8);
}

std::string ToolPath(const std::string& host_path) {
  return OnWindowsLeg() ? WinePath(host_path) : host_path;
}

std::string ConsoleBytes(const std::string& utf8) {
  if (!OnWindowsLeg()) return Sjis(utf8);
  std::string text = utf8;
  const std::string native_argv0 = "argv[0]=scencheck\n";
  if (text.compare(0, native_argv0.size(), native_argv0) == 0) {
    text.replace(0, native_argv0.size(),
                 "argv[0]=" + WinePath(WindowsLegDir() + "/scencheck.exe") + "\n");
  }
  std::string out;
  for (char c : Sjis(text)) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

namespace {

RunResult RunProgram(const std::string& name, const char* native_exe, const std::string& dir,
                     const std::vector<std::string>& args, Stdout out_mode) {
  TempDir capture;
  std::string out_path = capture / "stdout";
  std::string err_path = capture / "stderr";
  std::vector<std::string> words = ToolCommand(name, args);
  const char* program = OnWindowsLeg() ? words[0].c_str() : native_exe;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int pipe_fds[2] = {-1, -1};
  if (out_mode == Stdout::kClosedPipe || out_mode == Stdout::kFirstLine) {
    EXPECT_EQ(pipe(pipe_fds), 0);
  }
  if (out_mode == Stdout::kClosedPipe) close(pipe_fds[0]);  // nobody will ever read
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = out_mode == Stdout::kFile      ? open(out_path.c_str(), O_WRONLY | O_CREAT, 0666)
              : out_mode == Stdout::kDevFull ? open("/dev/full", O_WRONLY)
              : out_mode == Stdout::kNotOpen ? open("/dev/null", O_WRONLY)
                                             : pipe_fds[1];
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT, 0666);
    if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
    if (out_mode == Stdout::kFirstLine) close(pipe_fds[0]);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (out_mode == Stdout::kNotOpen) close(1);
    execv(program, argv.data());
    _exit(127);
  }
  if (pipe_fds[1] >= 0) close(pipe_fds[1]);
  RunResult result;
  if (out_mode == Stdout::kFirstLine) {
    char c = 0;
    while (c != '\n' && read(pipe_fds[0], &c, 1) == 1) result.console += c;
    close(pipe_fds[0]);
  }
  int wait_status = 0;
  struct rusage usage = {};
  EXPECT_EQ(wait4(pid, &wait_status, 0, &usage), pid);
  result.peak_rss_kib = usage.ru_maxrss;
  EXPECT_TRUE(WIFEXITED(wait_status)) << "ended by signal " << WTERMSIG(wait_status);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  if (out_mode == Stdout::kFile) result.console = ReadBytes(out_path);
  result.errors = ReadBytes(err_path);
  return result;
}

}  // namespace

RunResult RunScencheck(const std::string& dir, const std::vector<std::string>& args,
                       Stdout out_mode) {
  return RunProgram("scencheck", SCENCHECK_EXE, dir, args, out_mode);
}

RunResult RunScencheckAll(const std::string& dir, const std::vector<std::string>& args,
                          const std::string& native_exe) {
  return RunProgram("scencheck-all", native_exe.empty() ? SCENCHECK_ALL_EXE : native_exe.c_str(),
                    dir, args, Stdout::kFile);
}

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(d);
  return names;
}

