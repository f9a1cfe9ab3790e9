// Windows implementation of all_platform.h. The program works in UTF-16
// with the system and in UTF-8 inside; scencheck is handed its script in
// the ANSI code page, which is all it reads.
#include "all_platform.h"

#include "command_line.h"
#include "new_file_table.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <conio.h>
#include <shellapi.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Converts in two calls: the first is given no room and returns the length needed, the second
// fills a string of that length. Empty text returns early because the system call treats a length
// of zero as an error. Flags of 0 let malformed bytes through as substitutes, so a caller that
// must detect them cannot rely on this.
std::wstring Widen(const std::string& text, UINT code_page) {
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  // The input length was passed explicitly, so n counts no terminator and the string needs no
  // trimming.
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  (void)MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  return wide;
}

// The same two calls in the other direction. A character the code page lacks is replaced without
// notice, which is why ToToolPath makes its own call for the ANSI code page.
std::string Narrow(const std::wstring& wide, UINT code_page) {
  if (wide.empty()) return std::string();
  int n = WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string text(static_cast<std::size_t>(n), '\0');
  (void)WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), &text[0], n,
                            nullptr, nullptr);
  return text;
}

std::wstring Wide(const std::string& utf8) { return Widen(utf8, CP_UTF8); }
std::string Utf8(const std::wstring& wide) { return Narrow(wide, CP_UTF8); }

std::string Reason(DWORD error) {
  // The first five codes all mean that the path leads nowhere and share one text. A code without a
  // text of its own is shown by number: 112 gives "Windows error 112".
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      return "no such file or folder";
    case ERROR_ACCESS_DENIED: return "permission denied";
    case ERROR_SHARING_VIOLATION: return "in use by another program";
    case ERROR_CANT_RESOLVE_FILENAME: return "too many levels of symbolic links";
    case ERROR_FILENAME_EXCED_RANGE: return "the name is too long";
    default: return "Windows error " + std::to_string(error);
  }
}

// The volume's serial number and the file's index on it, as 12 raw bytes. They may include zero
// bytes, so the string is built with an explicit length and is for comparing, not for printing. An
// empty result means the facts could not be read, and ReportKey then falls back to the path.
std::string Identity(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return std::string();
  char id[3 * sizeof(DWORD)];
  std::memcpy(id, &info.dwVolumeSerialNumber, sizeof(DWORD));
  std::memcpy(id + sizeof(DWORD), &info.nFileIndexHigh, sizeof(DWORD));
  std::memcpy(id + 2 * sizeof(DWORD), &info.nFileIndexLow, sizeof(DWORD));
  return std::string(id, sizeof id);
}

// Asking for no access reaches the metadata even of a file that others hold open against reading.
// FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be opened at all. Links are followed here,
// unlike in PathStamp. The caller closes the handle.
HANDLE OpenForFacts(const std::wstring& path) {
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Only one child is started at a time, so that a child inherits its own
// pipe's end and no other.
std::mutex start_mutex;

bool IsConsole(HANDLE handle) {
  DWORD mode;
  // GetConsoleMode succeeds for a console and fails for a file or a pipe, which is how redirected
  // output is told apart.
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// Returns 1 once the whole text is out and 0 at the first failure, when a part may already have
// been written. A console gets UTF-16, so the text shows correctly whatever the console's code
// page; files and pipes get the bytes unchanged. The conversion is done per call, so a call must
// carry whole UTF-8 characters.
int WriteHandle(HANDLE handle, const char* bytes, std::size_t size) {
  if (IsConsole(handle)) {
    std::wstring wide = Wide(std::string(bytes, size));
    const wchar_t* p = wide.data();
    std::size_t left = wide.size();
    while (left > 0) {
      DWORD put = 0;
      // Long text goes to the console in pieces: 20000 units go as 8192, 8192 and 3616 when each
      // piece is taken in full.
      DWORD slice = static_cast<DWORD>(left < 8192 ? left : 8192);
      // A call that succeeds but takes nothing counts as a failure; otherwise the loop would not
      // end.
      if (!WriteConsoleW(handle, p, slice, &put, nullptr) || put == 0) return 0;
      p += put;
      left -= put;
    }
    return 1;
  }
  while (size > 0) {
    DWORD put = 0;
    // WriteFile takes a 32-bit count. Without the cap, a size of 4294967296 would be cast to 0;
    // with it, 3 GiB goes out in three slices.
    DWORD slice = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
    if (!WriteFile(handle, bytes, slice, &put, nullptr) || put == 0) return 0;
    bytes += put;
    size -= put;
  }
  return 1;
}

}  // namespace

// Made by StartCheck and freed by WaitCheck, which also closes both handles. The output is null
// when the child's output is discarded, and ReadCheckOutput must not be called then.
struct CheckProcess {
  HANDLE process;
  HANDLE output;
};

namespace {

// One slot a job; a path longer than this is refused by CreateFileW anyway
// unless the program is long-path aware, which it is not.
NewFileTable<wchar_t, 1024, 4096> new_files;

// Ctrl-C, Ctrl-Break, the console closed, a log-off or shut-down: the new
// files of the mends in progress go, then the run ends as Ctrl-C ends a
// program; the system ends it anyway on the others. It runs on a thread of
// its own, not in a signal's context.
BOOL WINAPI EndOnControl(DWORD event) {
  // MakeNewFile opens its files with FILE_SHARE_DELETE, so one that a job is still writing can be
  // deleted here; it disappears once its last handle closes, at the latest when the process ends.
  new_files.Sweep([](const wchar_t* path) { (void)DeleteFileW(path); }, [] { Sleep(1); });
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ExitProcess(STATUS_CONTROL_C_EXIT);
  // FALSE passes the event on to the next handler, by default the system's, which ends the
  // process.
  return FALSE;
}

}  // namespace

void InitAllPlatform() { (void)SetConsoleCtrlHandler(EndOnControl, TRUE); }

// The runtime's argv has been through the ANSI code page and may have lost characters, so the
// arguments are parsed again from the UTF-16 command line. Counting from 1 skips the program's
// name.
std::vector<std::string> ProgramArguments(int /*argc*/, char* /*argv*/[]) {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8(wide[i]));
  (void)LocalFree(wide);
  return args;
}

std::string FindScencheck(const char* /*argv0*/, std::string* reason) {
  std::wstring own(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, &own[0], static_cast<DWORD>(own.size()));
  own.resize(n);
  std::size_t sep = own.find_last_of(L"\\/");
  // The separator is kept with the folder: C:\tools\scencheck-all.exe gives
  // C:\tools\scencheck.exe.
  std::wstring path = (sep == std::wstring::npos ? std::wstring() : own.substr(0, sep + 1)) +
                      L"scencheck.exe";
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return Utf8(path);
  }
  *reason = "cannot find scencheck beside scencheck-all: " + Utf8(path);
  return "";
}

unsigned CoreCount() {
  unsigned n = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the number is unknown; callers get at least 1.
  return n == 0 ? 1 : n;
}

// Follows links, so a link to a script counts as a file and has its target's identity. A path that
// cannot be opened is reported as missing, with the reason.
PathFacts StatPath(const std::string& path) {
  if (path.empty()) return {PathKind::kMissing, "", Reason(ERROR_FILE_NOT_FOUND)};
  HANDLE file = OpenForFacts(Wide(path));
  if (file == INVALID_HANDLE_VALUE) return {PathKind::kMissing, "", Reason(GetLastError())};
  PathFacts facts{PathKind::kOther, "", ""};
  BY_HANDLE_FILE_INFORMATION info;
  // Devices such as NUL open without error but are not on a disk; they stay kOther with an empty
  // id.
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info)) {
    facts.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::kFolder : PathKind::kFile;
    facts.id = Identity(file);
  }
  (void)CloseHandle(file);
  return facts;
}

// Kinds come from the search results themselves, so no entry is opened and its reason stays empty.
// When the listing fails midway, the entries found so far remain in the vector although the result
// is false.
bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries, std::string* reason) {
  std::wstring pattern = Wide(JoinPath(path, "*"));
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // An ordinary folder matches at least its own "." entry; the root of an empty drive can match
    // nothing.
    if (error == ERROR_FILE_NOT_FOUND) return true;  // nothing in it
    // Past MAX_PATH the system calls a folder not found; say why.
    if (error == ERROR_PATH_NOT_FOUND &&
        GetFullPathNameW(pattern.c_str(), 0, nullptr, nullptr) > MAX_PATH) {
      error = ERROR_FILENAME_EXCED_RANGE;
    }
    *reason = "cannot read the folder: " + Reason(error);
    return false;
  }
  do {
    std::wstring name = found.cFileName;
    // In a do-while loop, continue goes to the condition, so the search still moves on to the next
    // entry.
    if (name == L"." || name == L"..") continue;
    DWORD a = found.dwFileAttributes;
    EntryKind kind = EntryKind::kFile;
    if (a & FILE_ATTRIBUTE_DIRECTORY) {
      // A symbolic link or junction to a folder is not entered.
      kind = (a & FILE_ATTRIBUTE_REPARSE_POINT) ? EntryKind::kSkipped : EntryKind::kFolder;
    } else if ((a & FILE_ATTRIBUTE_REPARSE_POINT) && found.dwReserved0 == IO_REPARSE_TAG_SYMLINK) {
      // Nor is a link to a file followed; other reparse points (cloud
      // placeholders, deduplicated files) are files.
      kind = EntryKind::kSkipped;
    }
    entries->push_back({Utf8(name), kind, ""});
  } while (FindNextFileW(find, &found));
  // Read before FindClose, which may overwrite it. ERROR_NO_MORE_FILES is the normal end of a
  // listing.
  DWORD error = GetLastError();
  (void)FindClose(find);
  if (error != ERROR_NO_MORE_FILES) {
    *reason = "cannot read the folder: " + Reason(error);
    return false;
  }
  return true;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // "C:" joined with "a" must stay "C:a", relative to the drive's current folder; a backslash
  // would make it the drive's root. Likewise an empty folder must not turn a bare name into a path
  // from the root.
  if (folder.empty() || IsSeparator(folder.back()) || folder.back() == ':') return folder + name;
  return folder + "\\" + name;
}

// False means the path has a character that the ANSI code page cannot express, so scencheck could
// not be given it.
bool ToToolPath(const std::string& path, std::string* tool_path) {
  std::wstring wide = Wide(path);
  // UTF-8 as the ANSI code page can express the path as it is. It also needs its own branch
  // because the conversion below rejects the used_default argument for UTF-8.
  if (GetACP() == CP_UTF8) {
    *tool_path = path;
    return true;
  }
  // Nothing converted: that is right for an empty path and a failure for one that is not.
  if (wide.empty()) {
    tool_path->clear();
    return path.empty();
  }
  BOOL used_default = FALSE;
  // Without WC_NO_BEST_FIT_CHARS the system may swap a character for a similar one, such as an
  // accented letter for a plain one, without setting used_default. The result could then name a
  // different file.
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                              nullptr, 0, nullptr, &used_default);
  if (n <= 0 || used_default) return false;
  std::string text(static_cast<std::size_t>(n), '\0');
  (void)WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                            &text[0], n, nullptr, &used_default);
  if (used_default) return false;
  *tool_path = text;
  return true;
}

std::string ToDisplayPath(const std::string& tool_path) { return Utf8(Widen(tool_path, CP_ACP)); }

// Gives different spellings of one report path the same key: the identity of its folder plus the
// upper-cased name. The folder is opened rather than the report, so the report need not exist yet.
// For example, out\r.txt and .\OUT\R.TXT share a key when the folder exists.
std::string ReportKey(const std::string& tool_report_path) {
  std::wstring wide = Widen(tool_report_path, CP_ACP);
  std::size_t sep = wide.find_last_of(L"\\/");
  std::wstring folder;
  std::wstring name;
  if (sep != std::wstring::npos) {
    // The separator stays with the folder, so that "\r.txt" gives the root "\" rather than
    // nothing, and "C:\r.txt" gives "C:\" rather than the drive's current folder.
    folder = wide.substr(0, sep + 1);
    name = wide.substr(sep + 1);
  } else if (wide.size() >= 2 && wide[1] == L':') {
    // "C:r.txt" means r.txt in the current folder of drive C, which "C:" names.
    folder = wide.substr(0, 2);
    name = wide.substr(2);
  } else {
    folder = L".";
    name = wide;
  }
  // Names differ only where the file system's upper-casing tells them apart.
  if (!name.empty()) (void)CharUpperBuffW(&name[0], static_cast<DWORD>(name.size()));
  HANDLE handle = OpenForFacts(folder);
  std::string id;
  if (handle != INVALID_HANDLE_VALUE) {
    id = Identity(handle);
    (void)CloseHandle(handle);
  }
  // The different prefixes keep a key made from a path from matching one made from an identity.
  if (id.empty()) return "path:" + Utf8(folder) + "|" + Utf8(name);
  return "id:" + id + "/" + Utf8(name);
}

int OpenDisplayPath(const std::string& path, std::string* reason) {
  // Binary mode keeps the C runtime from translating line ends and from taking Ctrl-Z as the end
  // of the file. _O_NOINHERIT keeps the descriptor out of the children that StartCheck starts with
  // inheritance on.
  int fd = _wopen(Wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    *reason = Reason(GetLastError());
    return -1;
  }
  struct _stat64 st;
  if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
    (void)_close(fd);
    *reason = "not a regular file";
    return -1;
  }
  return fd;
}

// Starts scencheck on one script, with its input and errors on NUL and its output in a pipe or on
// NUL. The caller reads a captured output with ReadCheckOutput and then passes the process to
// WaitCheck. On failure the result is null, the reason is set and the handles opened here are
// closed.
CheckProcess* StartCheck(const char* scencheck, const std::string& tool_path, Console console,
                         std::string* reason) {
  std::wstring exe = Wide(scencheck);
  std::wstring line;
  AppendQuotedArgument(exe, &line);
  line += L' ';
  // CreateProcessW takes UTF-16, so the ANSI path is widened again for the command line.
  AppendQuotedArgument(Widen(tool_path, CP_ACP), &line);

  // Held until the return, by which time this process has closed its inheritable handles. If
  // another child inherited this pipe's write end, the reader would not see the end of the output
  // until that child ended too.
  std::lock_guard<std::mutex> lock(start_mutex);
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE null_device = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherit, OPEN_EXISTING, 0, nullptr);
  HANDLE read_end = nullptr;
  // When the output is not captured, it goes to the same NUL handle as the errors.
  HANDLE write_end = null_device;
  if (console == Console::kCaptured) {
    // Without security attributes both ends start out not inheritable; the write end alone is then
    // opened to the child. The 1 << 20 suggests a buffer of 1048576 bytes, so the child can get
    // ahead of the reader.
    if (!CreatePipe(&read_end, &write_end, nullptr, 1 << 20)) {
      *reason = Reason(GetLastError());
      if (null_device != INVALID_HANDLE_VALUE) (void)CloseHandle(null_device);
      return nullptr;
    }
    (void)SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_device;
  startup.hStdOutput = write_end;
  startup.hStdError = null_device;
  PROCESS_INFORMATION info{};
  BOOL started = CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                &startup, &info);
  // Saved at once, because the CloseHandle calls below may change the last error.
  DWORD error = GetLastError();
  // This process must give up its own write end: while it is open, ReadFile would wait for more
  // after the child has ended. When the output is discarded, this is the NUL handle, which the
  // next line closes once.
  if (write_end != null_device) (void)CloseHandle(write_end);
  if (null_device != INVALID_HANDLE_VALUE) (void)CloseHandle(null_device);
  if (!started) {
    if (read_end != nullptr) (void)CloseHandle(read_end);
    *reason = Reason(error);
    return nullptr;
  }
  (void)CloseHandle(info.hThread);
  return new CheckProcess{info.hProcess, read_end};
}

long ReadCheckOutput(CheckProcess* process, char* buffer, std::size_t size) {
  DWORD got = 0;
  if (!ReadFile(process->output, buffer, static_cast<DWORD>(size), &got, nullptr)) {
    // A broken pipe means that the write end is closed and the pipe drained, so it is the normal
    // end of the output and returns 0, as on POSIX.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
  return static_cast<long>(got);
}

// Ends the use of the process whatever the outcome: both handles are closed and the struct is
// freed.
int WaitCheck(CheckProcess* process) {
  // Closed before the wait: a child still writing then gets an error instead of blocking on a full
  // pipe that nobody reads.
  if (process->output != nullptr) (void)CloseHandle(process->output);
  DWORD code = 0;
  bool ok = WaitForSingleObject(process->process, INFINITE) == WAIT_OBJECT_0 &&
            GetExitCodeProcess(process->process, &code);
  (void)CloseHandle(process->process);
  delete process;
  // A crash ends with an NTSTATUS code, not a status the tool gives.
  if (!ok || code > 255) return -1;
  return static_cast<int>(code);
}

int WriteResults(const char* bytes, std::size_t size) {
  return WriteHandle(GetStdHandle(STD_OUTPUT_HANDLE), bytes, size);
}

void WriteDiagnostic(const std::string& line) {
  std::string text = line + "\n";
  (void)WriteHandle(GetStdHandle(STD_ERROR_HANDLE), text.data(), text.size());
}

ConsoleFacts ReadConsoleFacts() {
  ConsoleFacts facts{false, 0, false};
  facts.has_console = GetConsoleWindow() != nullptr;
  DWORD ids[4];
  // The call returns the number of processes attached to the console even when the array is too
  // small to list them, so six processes give 6.
  facts.console_processes = static_cast<int>(GetConsoleProcessList(ids, 4));
  facts.stdin_is_console = IsConsole(GetStdHandle(STD_INPUT_HANDLE));
  return facts;
}

void WaitForKey(const char* prompt) {
  // CONOUT$ is the console itself, so the prompt appears even when the standard output is
  // redirected. Without a console there is no key to wait for, and the function returns at once.
  HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  std::string text = std::string(prompt) + "\n";
  (void)WriteHandle(console, text.data(), text.size());
  (void)CloseHandle(console);
  (void)_getwch();
}

bool SeekInput(int handle, unsigned long long offset) {
  auto to = static_cast<__int64>(offset);
  // The plain _lseek takes a 32-bit offset; this one reaches past 2 GiB.
  return _lseeki64(handle, to, SEEK_SET) == to;
}

// An empty result means there is no objection. The attributes are those of the path itself, a link
// not followed, so links are turned away before OpenForFacts, which would follow them to count the
// hard links of the target.
std::string ReplaceRefusal(const std::string& path) {
  std::wstring wide = Wide(path);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Reason(GetLastError());
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    return "a symbolic link: a new file in its place would replace the link";
  }
  if (attributes & FILE_ATTRIBUTE_READONLY) return "the script is read-only";
  HANDLE file = OpenForFacts(wide);
  if (file == INVALID_HANDLE_VALUE) return Reason(GetLastError());
  BY_HANDLE_FILE_INFORMATION info;
  BOOL known = GetFileInformationByHandle(file, &info);
  (void)CloseHandle(file);
  if (known && info.nNumberOfLinks > 1) {
    return "it has " + std::to_string(info.nNumberOfLinks) +
           " hard links: a new file in its place would split them";
  }
  return "";
}

namespace {

// The facts a stamp compares, in one string; the count of links too, since
// a link made meanwhile would be split from the script.
std::string Stamp(const BY_HANDLE_FILE_INFORMATION& info) {
  // Eight DWORDs leave no padding, so comparing the 32 bytes compares just these facts.
  const DWORD facts[] = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow,
                         info.nFileSizeHigh, info.nFileSizeLow, info.ftLastWriteTime.dwHighDateTime,
                         info.ftLastWriteTime.dwLowDateTime, info.nNumberOfLinks};
  return std::string(reinterpret_cast<const char*>(facts), sizeof facts);
}

// The stamp of what a path names itself, a link not followed; "" for a
// link or junction, which is no script's stamp.
std::string PathStamp(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(file, &info) != 0 &&
               (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  (void)CloseHandle(file);
  // An empty stamp differs from the 32 bytes of a real one, so FinishNewFile takes a script that
  // has vanished or become a link as changed.
  return known ? Stamp(info) : std::string();
}

}  // namespace

// Taken from the open handle rather than the path, so it describes the file being read even if
// another takes its name. The handle still belongs to the descriptor and must not be closed here.
std::string OpenedFileStamp(int handle) {
  auto file = reinterpret_cast<HANDLE>(_get_osfhandle(handle));
  BY_HANDLE_FILE_INFORMATION info;
  if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &info)) return std::string();
  return Stamp(info);
}

// One mend in progress: CreateNewFile makes it, WriteNewFile fills it, and either
// ReplaceWithNewFile or DropNewFile frees it. The handle is INVALID_HANDLE_VALUE when no file is
// open, and the slot is -1 when the path is not in the table.
struct NewFile {
  std::wstring path;
  std::wstring script;
  std::string stamp;
  HANDLE handle;
  int slot;  // in new_files
};

namespace {

// FinishNewFile's own code for a script that is not what was read.
constexpr DWORD kScriptChangedError = 0xE0000001;

// ReplaceFileW wants whole paths: a bare name fails with ERROR_DIRECTORY.
std::wstring FullPath(const std::wstring& path) {
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  DWORD got = GetFullPathNameW(path.c_str(), n, &full[0], nullptr);
  // The first call counts the terminator and the second does not: for C:\w\a.txt n is 11 and got
  // is 10. A got of n or more means the full path grew in between, as when the current folder
  // changes.
  if (got == 0 || got >= n) return path;
  full.resize(got);
  return full;
}

// The separator or drive colon is kept, so a name can be appended directly; an empty result stands
// for the current folder.
std::wstring FolderPart(const std::wstring& path) {
  std::size_t sep = path.find_last_of(L"\\/");
  if (sep != std::wstring::npos) return path.substr(0, sep + 1);
  if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
  return std::wstring();
}

void RemoveNewFile(NewFile* file) {
  if (file->handle != INVALID_HANDLE_VALUE) (void)CloseHandle(file->handle);
  (void)DeleteFileW(file->path.c_str());
  // The slot is given up after the deletion, so a control event in between still finds the path in
  // the table.
  new_files.Remove(file->slot);
  delete file;
}

// Creates the new file at file->path, known to the control handler before
// it exists; it may delete it while it is open. The error, or 0.
DWORD MakeNewFile(NewFile* file) {
  file->slot = new_files.Add(file->path.c_str(), file->path.size());
  // A negative slot means either a full table or a path that does not fit. Waiting helps with the
  // first; a path of 4096 units or more leaves the loop and is reported as too long.
  while (file->slot < 0 && file->path.size() < 4096) {
    Sleep(1);  // every slot is some job's: one frees soon
    file->slot = new_files.Add(file->path.c_str(), file->path.size());
  }
  if (file->slot < 0) return ERROR_FILENAME_EXCED_RANGE;
  // Parks the thread so that no new file appears after the handler has swept the table. A
  // successful BeginMaking must be matched by EndMaking.
  if (!new_files.BeginMaking()) Sleep(INFINITE);  // the run is ending
  // CREATE_NEW fails when the name is taken, so a file already there is not overwritten;
  // CreateNewFile then tries another name.
  file->handle = CreateFileW(file->path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  // Read before EndMaking and Remove, which might change the last error.
  DWORD error = file->handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  new_files.EndMaking();
  if (error != 0) {
    new_files.Remove(file->slot);
    file->slot = -1;
  }
  return error;
}

// ReplaceFileW, unlike MoveFileEx, keeps the script's security settings
// and attributes on the file that takes its place.
DWORD FinishNewFile(NewFile* file) {
  // The contents go to disk before the file takes the script's name, so that a power loss does not
  // leave that name on missing data.
  if (!FlushFileBuffers(file->handle)) return GetLastError();
  HANDLE handle = file->handle;
  // Cleared before the close, so that RemoveNewFile does not close the handle a second time if a
  // later step fails.
  file->handle = INVALID_HANDLE_VALUE;
  if (!CloseHandle(handle)) return GetLastError();
  // The last look at the script, right before it is replaced.
  if (PathStamp(file->script) != file->stamp) return kScriptChangedError;
  // The flag lets the replacement go ahead even if the attributes or security settings cannot be
  // merged. No backup name is given, so the old script is not kept.
  if (!ReplaceFileW(file->script.c_str(), file->path.c_str(), nullptr,
                    REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    return GetLastError();
  }
  return 0;
}

}  // namespace

NewFile* CreateNewFile(const std::string& script, const std::string& stamp, std::string* reason) {
  // Shared by the jobs, and atomic so that two threads do not draw the same number.
  static std::atomic<unsigned> serial{0};
  auto* file = new NewFile{std::wstring(), FullPath(Wide(script)), stamp, INVALID_HANDLE_VALUE, -1};
  std::wstring folder = FolderPart(file->script);
  DWORD error = 0;
  do {
    // The new file sits beside the script because ReplaceFileW needs both on one volume. The
    // process id keeps concurrent runs apart: process 4120 starts with ~scencheck-mend-4120-0. A
    // leftover of that name just moves the serial on.
    file->path = folder + L"~scencheck-mend-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(serial++);
    error = MakeNewFile(file);
  } while (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS);
  if (error != 0) {
    *reason = Reason(error);
    delete file;
    return nullptr;
  }
  return file;
}

// After false the file may hold a part of the bytes, and it still belongs to the caller, who has
// to drop it.
bool WriteNewFile(NewFile* file, const char* bytes, std::size_t size) {
  while (size > 0) {
    DWORD put = 0;
    if (!WriteFile(file->handle, bytes, static_cast<DWORD>(size), &put, nullptr) || put == 0) {
      return false;
    }
    bytes += put;
    size -= put;
  }
  return true;
}

// Frees the file whatever the outcome, so the caller must not use it again. When the script has
// changed, the reason is left as it was and the result alone tells.
Replaced ReplaceWithNewFile(NewFile* file, std::string* reason) {
  DWORD error = FinishNewFile(file);
  if (error != 0) {
    if (error != kScriptChangedError) *reason = Reason(error);
    RemoveNewFile(file);
    return error == kScriptChangedError ? Replaced::kScriptChanged : Replaced::kFailed;
  }
  // The file now bears the script's name, so its old path needs no more cleaning up.
  new_files.Remove(file->slot);
  delete file;
  return Replaced::kDone;
}

void DropNewFile(NewFile* file) { RemoveNewFile(file); }

void TestHoldMend() {
  const wchar_t* flag = _wgetenv(L"SCENCHECK_ALL_TEST_HOLD");
  if (flag == nullptr || *flag == L'\0') return;
  // Creating the flag file tells the test that the mend has got this far; the test lets it go on
  // by deleting the file. The handle is closed at once so that it does not hold up the deletion.
  HANDLE file = CreateFileW(flag, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) (void)CloseHandle(file);
  // Bounded, so that a test that never lets go fails instead of hanging.
  for (int waited = 0; waited < 120000 && GetFileAttributesW(flag) != INVALID_FILE_ATTRIBUTES; ++waited) {
    Sleep(1);
  }
}

// Appends to the result rather than replacing it, and leaves it untouched on failure. The bytes 82
// A0, for example, become U+3042 and are appended as E3 81 82.
bool SjisToUtf8(std::string_view sjis, std::string* utf8) {
  // The system call fails on a length of zero, which would make empty text look malformed.
  if (sjis.empty()) return true;
  int size = static_cast<int>(sjis.size());
  // MB_ERR_INVALID_CHARS makes malformed bytes fail the call, where Widen would let substitutes
  // through.
  int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, sjis.data(), size, nullptr, 0);
  if (n <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  (void)MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, sjis.data(), size, &wide[0], n);
  *utf8 += Utf8(wide);
  return true;
}

// Unlike WriteDiagnostic, adds no line end and hands back the outcome.
int WriteErrors(const char* bytes, std::size_t size) {
  return WriteHandle(GetStdHandle(STD_ERROR_HANDLE), bytes, size);
}
