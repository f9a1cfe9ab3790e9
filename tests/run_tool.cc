/*
 * Starts the tool as a child process with chosen standard streams, gathers its status, output and
 * memory use, and builds the texts that the tests expect from it. Helpers ask the environment
 * which leg is under test and spell names, arguments and console text to suit. A ToolRun forks in
 * its constructor, with output files in a capture folder of its own, and Finish drains the pipe,
 * reaps the child and reads those files. WaitingRun puts a FIFO in the script's place to stop a
 * run part way: WaitForStart comes first, then a single Feed, which ends the script and finishes
 * the run.
 */
#include "run_tool.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "script_model.h"
#include "test_util.h"

namespace {

// The folder of the Windows leg, or "" on the native leg.
std::string WindowsLegDir() {
  // An unset variable and an empty one both mean the native leg.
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
  // Natively the first word is just the name that the tool will see as argv[0]; the file to
  // execute comes from NativeExe. On the Windows leg the first word is itself executed, and the
  // ToolRun constructor counts on the .exe being words[1].
  std::vector<std::string> words;
  if (OnWindowsLeg()) {
    words = {WindowsLegDir() + "/wine-run", WindowsLegDir() + "/" + program + ".exe"};
  } else {
    words = {program};
  }
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

// The built program natively, unless the options name another.
std::string NativeExe(const RunOptions& options) {
  if (!options.native_exe.empty()) return options.native_exe;
  return options.program == "scencheck-all" ? SCENCHECK_ALL_EXE : SCENCHECK_EXE;
}

}  // namespace

bool OnWindowsLeg() { return !WindowsLegDir().empty(); }

std::string HostName(const std::string& utf8) {
  if (!OnWindowsLeg()) return Sjis(utf8);
  std::string name = utf8;
  for (char& c : name) {
    // A byte search does for UTF-8, where a backslash byte is never part of a longer character. In
    // CP932 it can be the second byte of one.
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

std::string EchoLines(const std::vector<std::string>& args) {
  std::string echo = "argv[0]=scencheck\n";
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Arguments count from 1, after the program: {"s.txt"} gives "argv[1]=s.txt".
    echo += "argv[" + std::to_string(i + 1) + "]=" + args[i] + "\n";
  }
  return echo;
}

std::string ConsoleBytes(const std::string& utf8) {
  if (!OnWindowsLeg()) return Sjis(utf8);
  std::string text = utf8;
  const std::string native_argv0 = "argv[0]=scencheck\n";
  // A text that does not start with the echo keeps its words and is only converted. The swap is
  // made while the text is still UTF-8, before Sjis and the line ends.
  if (text.compare(0, native_argv0.size(), native_argv0) == 0) {
    text.replace(0, native_argv0.size(),
                 "argv[0]=" + WinePath(WindowsLegDir() + "/scencheck.exe") + "\n");
  }
  return WithCrLf(Sjis(text));
}

namespace {

bool IsPipe(Stdout out) {
  return out == Stdout::kClosedPipe || out == Stdout::kFirstLine || out == Stdout::kPipe ||
         out == Stdout::kLateReader;
}

// Gives the descriptor number `to` the open file of `from`, in a child.
void MoveTo(int from, int to) {
  // With equal numbers dup2 would do nothing, and the close would then lose the descriptor itself.
  if (from == to) return;
  // The copy does not carry close-on-exec, so a pipe end made with O_CLOEXEC outlives the exec
  // under its new number.
  dup2(from, to);
  close(from);
}

// Reads until no process holds the writing end, so the caller must have closed its own copy first.
// A read error also ends it, with the bytes got so far.
std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[65536];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(got));
  return bytes;
}

}  // namespace

// Paths, words and argv are made before the fork, so the child has little left to do but open,
// move and exec. Its failures appear only as an exit status, in Finish: 126 when the streams or
// the folder could not be set up, 127 when the exec failed.
ToolRun::ToolRun(const std::string& dir, const std::vector<std::string>& args,
                 const RunOptions& options)
    : options_(options), capture_(new TempDir) {
  const std::string out_path = *capture_ / "stdout";
  const std::string err_path = *capture_ / "stderr";
  const bool wrapped = !options.wrapper.empty() && !OnWindowsLeg();
  std::vector<std::string> words;
  if (wrapped) {
    // The wrapper gets the program by its bare name and looks it up on PATH, which is why the
    // child puts tool_dir first there.
    words = options.wrapper;
    words.push_back(options.program);
    words.insert(words.end(), args.begin(), args.end());
  } else {
    words = ToolCommand(options.program, args);
    if (OnWindowsLeg() && !options.windows_program.empty()) {
      words[1] = WindowsLegDir() + "/" + options.windows_program;
    }
  }
  const std::string native = NativeExe(options);
  const char* program = OnWindowsLeg() ? words[0].c_str() : native.c_str();
  const std::string built = SCENCHECK_EXE;
  const std::string tool_dir =
      options.tool_dir.empty() ? built.substr(0, built.rfind('/')) : options.tool_dir;
  const std::string path_env = tool_dir + ":/usr/sbin:/usr/bin:/sbin:/bin";
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not change between here and the exec.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  // -1 marks an end that does not exist; the closes after the fork and the members rely on it.
  int out_pipe[2] = {-1, -1};
  int in_pipe[2] = {-1, -1};
  if (IsPipe(options.out)) {
    // Close-on-exec keeps the original ends out of this tool and of other programs started
    // meanwhile. A stray writing end would keep the reader from ever seeing the end.
    EXPECT_EQ(pipe2(out_pipe, O_CLOEXEC), 0);
  }
  if (options.out == Stdout::kClosedPipe) {  // nobody will ever read
    // Closed before the fork, so the child does not inherit a reading end that would keep the pipe
    // alive.
    close(out_pipe[0]);
    out_pipe[0] = -1;
  }
  // The flag is the write end's own: the tool's writes meet EAGAIN.
  if (options.out == Stdout::kLateReader) {
    EXPECT_EQ(fcntl(out_pipe[1], F_SETFL, O_NONBLOCK), 0);
  }
  if (options.stdin_pipe) {
    EXPECT_EQ(pipe2(in_pipe, O_CLOEXEC), 0);
  }
  // The child opens this file before it changes folder, so a relative path is joined to dir here.
  const std::string stdin_path = options.stdin_file.empty() || options.stdin_file[0] == '/'
                                     ? options.stdin_file
                                     : dir + "/" + options.stdin_file;
  pid_ = fork();
  if (pid_ == 0) {
    const std::string append_path = dir + "/" + options.out_file;
    int in = options.stdin_pipe            ? in_pipe[0]
             : !options.stdin_file.empty() ? open(stdin_path.c_str(), O_RDONLY)
                                           : open("/dev/null", O_RDONLY);
    // kAppendToFile opens without O_CREAT: the test must have made the file, or the child exits
    // with 126.
    int out = options.out == Stdout::kFile      ? open(out_path.c_str(), O_WRONLY | O_CREAT, 0666)
              : options.out == Stdout::kDevFull ? open("/dev/full", O_WRONLY)
              : options.out == Stdout::kNotOpen ? open("/dev/null", O_WRONLY)
              : options.out == Stdout::kAppendToFile ? open(append_path.c_str(), O_WRONLY | O_APPEND)
                                                     : out_pipe[1];
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT, 0666);
    // _exit skips the exit handlers and stdio buffers that the child copied from the test process.
    if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
    // The moves count on 0 to 2 being open in the tests, which gives the files opened above higher
    // numbers; otherwise one move could overwrite a descriptor that a later one needs.
    MoveTo(in, 0);
    MoveTo(out, 1);
    MoveTo(err, 2);
    // /dev/null held the place until now, so that the check above passes and no other open is
    // given number 1.
    if (options.out == Stdout::kNotOpen) close(1);
    // Done after the fork, so the tests' own environment stays as it was.
    UseMessagesLocale(options.messages_locale);
    if (wrapped) {
      // execvp searches the PATH of the current environment, so it must be set first.
      setenv("PATH", path_env.c_str(), 1);
      execvp(argv[0], argv.data());
    } else {
      execv(program, argv.data());
    }
    _exit(127);
  }
  // The child has its own copies. If the parent kept this writing end, ReadAll would wait for
  // ever.
  if (out_pipe[1] >= 0) close(out_pipe[1]);
  if (in_pipe[0] >= 0) close(in_pipe[0]);
  stdout_pipe_ = out_pipe[0];
  stdin_pipe_ = in_pipe[1];
}

ToolRun::~ToolRun() {
  // Finish leaves -1 here, and kill with -1 would signal every process that this one may signal.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    // Reaps the killed child, which would otherwise stay as a zombie while the tests run.
    waitpid(pid_, nullptr, 0);
  }
  CloseStdin();
  if (stdout_pipe_ >= 0) close(stdout_pipe_);
}

bool ToolRun::Ended() const {
  // Zeroed because waitid also returns 0 when nothing has ended yet; si_pid is then 0 and not the
  // child's. WNOWAIT leaves the child to be reaped, so that Finish can still get its status and
  // usage.
  siginfo_t info = {};
  return pid_ <= 0 ||
         (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == pid_);
}

std::string ToolRun::ConsoleSoFar() const {
  // The child makes the file itself after the fork, so early on it may not be there.
  return PathExists(*capture_ / "stdout") ? ReadBytes(*capture_ / "stdout") : "";
}

bool ToolRun::WriteStdin(const std::string& bytes) {
  std::size_t done = 0;
  // A write to a pipe may take only part of the bytes or be interrupted by a signal; it goes on
  // from done until all are in.
  while (done < bytes.size()) {
    ssize_t put = write(stdin_pipe_, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

void ToolRun::CloseStdin() {
  if (stdin_pipe_ >= 0) close(stdin_pipe_);
  // Lets Finish and the destructor call this again without closing a number that has since been
  // given to something else.
  stdin_pipe_ = -1;
}

// Call it once. The pipe is drained before the wait, since a tool with more output than the pipe
// holds would never end. Standard input is closed only after the wait, so a tool that reads it to
// its end needs CloseStdin beforehand.
RunResult ToolRun::Finish() {
  RunResult result;
  if (options_.out == Stdout::kFirstLine) {
    // One byte at a time, so that nothing after the first line end is taken out of the pipe. The
    // line end itself stays in console.
    char c = 0;
    while (c != '\n' && read(stdout_pipe_, &c, 1) == 1) result.console += c;
  }
  if (options_.out == Stdout::kLateReader) {
    // Long enough for the tool to fill the pipe and find it full.
    usleep(300 * 1000);
  }
  if (options_.out == Stdout::kPipe || options_.out == Stdout::kLateReader) {
    result.console = ReadAll(stdout_pipe_);
  }
  // Closed before the wait: under kFirstLine a tool that is still writing must find its reader
  // gone, or it could block on a full pipe for ever.
  if (stdout_pipe_ >= 0) close(stdout_pipe_);
  stdout_pipe_ = -1;
  int wait_status = 0;
  struct rusage usage = {};
  // wait4 gives the usage of this one child, where getrusage would give the largest peak among all
  // children reaped so far.
  EXPECT_EQ(wait4(pid_, &wait_status, 0, &usage), pid_);
  // The number may now be given to another process, which the destructor must not kill.
  pid_ = -1;
  CloseStdin();
  result.peak_rss_kib = usage.ru_maxrss;
  EXPECT_TRUE(WIFEXITED(wait_status)) << "ended by signal " << WTERMSIG(wait_status);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  if (options_.out == Stdout::kFile) result.console = ReadBytes(*capture_ / "stdout");
  result.errors = ReadBytes(*capture_ / "stderr");
  return result;
}

WaitingRun::WaitingRun(const std::string& dir, const std::string& script,
                       const RunOptions& options) {
  const std::string path = dir + "/" + script;
  fifo_path_ = path;
  EXPECT_EQ(mkfifo(path.c_str(), 0666), 0);
  // mkfifo's mode is cut by the umask, so 022 would leave 0644; chmod is not.
  EXPECT_EQ(chmod(path.c_str(), 0666), 0);  // whoever the run is
  // Held open for writing, the FIFO neither blocks the run's open nor ends
  // its read.
  fifo_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_GE(fifo_, 0);
  // Started last, when the FIFO exists and is held. O_CLOEXEC keeps fifo_ out of the run, which
  // could otherwise never reach the end of its own script.
  run_ = std::make_unique<ToolRun>(dir, std::vector<std::string>{script}, options);
}

WaitingRun::~WaitingRun() {
  if (fifo_ >= 0) close(fifo_);
}

namespace {

// Whether a process other than this one holds the file at path open: its
// descriptors under /proc name the same file.
bool OpenElsewhere(const std::string& path) {
  struct stat file;
  if (stat(path.c_str(), &file) != 0) return false;
  const std::string self = std::to_string(getpid());
  // With an error code, a process that ends during the walk or whose descriptors may not be listed
  // gives no entries instead of an exception.
  std::error_code error;
  for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
    const std::string pid = process.path().filename();
    // Only the all-digit names in /proc are processes. This one is passed over because it holds
    // the FIFO itself.
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
    std::error_code fd_error;
    for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", fd_error)) {
      struct stat held;
      // stat follows the descriptor's link to the open file, so device and inode settle the match
      // however the path is spelled.
      if (stat(fd.path().c_str(), &held) == 0 && held.st_dev == file.st_dev && held.st_ino == file.st_ino) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// The report's start comes before the run opens its script: a test that
// changes the folder once it sees the start must also see the script open,
// or on a busy machine its change may come first.
bool WaitingRun::WaitForStart(const std::string& report, const std::string& start_entry) {
  return WaitUntil([&] {
    // The report is looked at first, so /proc is walked only once the start entry is there. Only
    // the report's beginning is compared.
    return PathExists(report) && ReadBytes(report).compare(0, start_entry.size(), start_entry) == 0 &&
           OpenElsewhere(fifo_path_);
  });
}

RunResult WaitingRun::Feed(const std::string& bytes) {
  // fifo_ is open for reading too, so this write cannot meet a pipe without a reader.
  EXPECT_EQ(write(fifo_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  // The bytes stay in the FIFO only while it is open: a run that opens its
  // script late (as under Wine on a busy machine) must have read them all
  // before the test's end goes.
  EXPECT_TRUE(WaitUntil([&] {
    int unread = 0;
    return ioctl(fifo_, FIONREAD, &unread) == 0 && unread == 0;
  })) << "the run never read its script";
  // This is the end of the script for the run. It must come before Finish, which would otherwise
  // wait for a run that is still reading.
  close(fifo_);
  fifo_ = -1;
  return run_->Finish();
}

// The variable carries the flag's path in the tool's own spelling and is inherited by children, so
// the hold must be made before the run that it is to stop.
TestHold::TestHold(const TempDir& dir, const char* variable, const char* flag_name)
    : variable_(variable), flag_(dir / flag_name) {
  setenv(variable, ToolPath(flag_).c_str(), 1);
}

TestHold::~TestHold() { unsetenv(variable_.c_str()); }

bool TestHold::WaitUntilHeld() const { return WaitUntil([&] { return PathExists(flag_); }); }

// The flag must exist by now, so call this after WaitUntilHeld has returned true.
void TestHold::LetGo() const { EXPECT_EQ(unlink(flag_.c_str()), 0); }

bool WaitUntil(const std::function<bool()>& ready) {
  // Makes 4000 tries 5 ms apart, 20 seconds of sleep; the time spent inside ready() comes on top.
  // The call after the loop covers the last sleep.
  for (int waited_ms = 0; waited_ms < 20000; waited_ms += 5) {
    if (ready()) return true;
    usleep(5000);
  }
  return ready();
}

RunResult RunScencheck(const std::string& dir, const std::vector<std::string>& args,
                       Stdout out_mode) {
  RunOptions options;
  options.out = out_mode;
  return RunScencheck(dir, args, options);
}

RunResult RunScencheck(const std::string& dir, const std::vector<std::string>& args,
                       const RunOptions& options) {
  return ToolRun(dir, args, options).Finish();
}

RunResult RunScencheckAll(const std::string& dir, const std::vector<std::string>& args,
                          const std::string& native_exe) {
  RunOptions options;
  options.native_exe = native_exe;
  return RunScencheckAll(dir, args, options);
}

RunResult RunScencheckAll(const std::string& dir, const std::vector<std::string>& args,
                          RunOptions options) {
  // options is the function's own copy, so the caller's keeps its program.
  options.program = "scencheck-all";
  return ToolRun(dir, args, options).Finish();
}

RunResult RunScencheckAllWithStdin(const std::string& dir, const std::vector<std::string>& args,
                                   const std::string& input) {
  RunOptions options;
  options.program = "scencheck-all";
  options.stdin_pipe = true;
  ToolRun run(dir, args, options);
  // The whole input goes in before Finish; the tool's output goes to a file meanwhile, so it
  // cannot block on an unread pipe. The close must come before Finish for the tool to see the end
  // of its input.
  EXPECT_TRUE(run.WriteStdin(input));
  run.CloseStdin();
  return run.Finish();
}

void UseMessagesLocale(const std::string& locale) {
  // wine-run keeps the code page's locale and takes the UI language from here.
  if (OnWindowsLeg()) {
    setenv("SCENCHECK_LEG_MESSAGES", locale.c_str(), 1);
    return;
  }
  // LC_ALL and then LC_MESSAGES outrank LANG, so both must go for LANG to decide the messages.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  setenv("LANG", locale.c_str(), 1);
}

namespace {

// A 0755 folder under the temporary folder with a copy of both programs, or
// "" with *why set: user 65534 may not be able to enter the build folder
// (a clone in a 0700 home or mktemp -d folder).
std::string MakeNobodysToolDir(std::string* why) {
  static TempDir dir;  // removed, with the copies, when the tests end
  if (dir.path().empty() || chmod(dir.path().c_str(), 0755) != 0) {
    *why = "cannot make a 0755 folder for the tools";
    return "";
  }
  for (const std::string exe : {SCENCHECK_EXE, SCENCHECK_ALL_EXE}) {
    const std::string copy = dir / exe.substr(exe.rfind('/') + 1);
    WriteBytes(copy, ReadBytes(exe));
    // The copy is written as plain bytes, so it gets its execute permission here.
    if (chmod(copy.c_str(), 0755) != 0) {
      *why = "cannot copy " + exe + " into " + dir.path();
      return "";
    }
  }
  // Asked of the system as that user: the copies and the test folders must
  // be reachable, which a 0700 temporary folder is not.
  const std::string probe = dir / "scencheck-all";
  const std::string temp = std::filesystem::temp_directory_path().string();
  // Asked in a child, because a root process that gives up its user id by setuid cannot take it
  // back.
  pid_t pid = fork();
  if (pid == 0) {
    // The group goes first: without root, setgid would be refused. access goes by the real ids,
    // which setuid and setgid change too when root calls them.
    bool ok = setgid(65534) == 0 && setuid(65534) == 0 && access(probe.c_str(), X_OK) == 0 &&
              access(temp.c_str(), X_OK) == 0;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *why = "user 65534 cannot reach " + probe + " or the tests' folders in " + temp;
    return "";
  }
  return dir.path();
}

// Exactly one of the two is non-empty: the folder when the user can be used, otherwise the reason.
struct Nobody {
  std::string tool_dir;
  std::string why_not;
};

const Nobody& NobodyFacts() {
  // Worked out on the first call and kept, so the programs are copied and the user tried at most
  // once per test process.
  static const Nobody facts = [] {
    Nobody n;
    if (OnWindowsLeg()) {
      n.why_not = "runs as user 65534 on the native leg only";
    } else if (geteuid() != 0) {
      n.why_not = "needs root, to run the tool as user 65534";
    } else {
      n.tool_dir = MakeNobodysToolDir(&n.why_not);
    }
    return n;
  }();
  return facts;
}

}  // namespace

std::vector<std::string> AsNobody() {
  if (!NobodyFacts().why_not.empty()) return {};
  // --clear-groups drops the supplementary groups of root, which could otherwise still open files
  // to the run.
  return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}

const std::string& NobodysToolDir() { return NobodyFacts().tool_dir; }

const std::string& WhyNotAsNobody() { return NobodyFacts().why_not; }

namespace {

// "1 script", "2 scripts": English counts as the summary words them.
std::string Counted(int n, const char* one, const char* other) {
  // Only 1 takes the singular, so 0 gives "0 scripts checked".
  return std::to_string(n) + " " + (n == 1 ? one : other);
}

}  // namespace

std::string SummaryLine(int checked, int with_findings, int findings, int not_checked) {
  // Counts of 2, 1, 1 and 0 give "2 scripts checked, 1 with findings, 1 finding, 0 not checked".
  return Counted(checked, "script checked", "scripts checked") + ", " + std::to_string(with_findings) +
         " with findings, " + Counted(findings, "finding", "findings") + ", " + std::to_string(not_checked) +
         " not checked\n";
}

std::string MendSummaryLine(int checked, int mended, int faults, int with_findings, int left, int not_checked) {
  // Counts of 1, 1, 2, 0, 0 and 0 give "1 script checked, 1 script mended, 2 faults mended, 0 with
  // findings, 0 findings left, 0 not checked".
  return Counted(checked, "script checked", "scripts checked") + ", " +
         Counted(mended, "script mended", "scripts mended") + ", " + Counted(faults, "fault mended", "faults mended") +
         ", " + std::to_string(with_findings) + " with findings, " + Counted(left, "finding left", "findings left") +
         ", " + std::to_string(not_checked) + " not checked\n";
}

std::string FullWidthLine(const std::string& path, int line) {
  return path + ":" + std::to_string(line) + ":1: error: '＃' コマンド命令が全角になっています [SC3]\n";
}

std::string WalkJoined(const std::string& folder, const std::string& name) {
  return folder + (OnWindowsLeg() ? "\\" : "/") + name;
}

void MakeFiles(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [name, bytes] : files) {
    std::string host = dir / HostName(name);
    // HostName has already turned backslashes into '/' on the Windows leg, so parent_path sees the
    // same folders there. Folders that exist already are no error.
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    WriteBytes(host, bytes);
  }
}

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  DIR* d = opendir(dir.c_str());
  // A folder that cannot be opened gives the same empty set as an empty one.
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(d);
  return names;
}

