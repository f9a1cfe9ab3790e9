// Windows implementation of check_process.h. scencheck is handed its script
// in the ANSI code page, which is all it reads.
#include "check_process.h"

#include <mutex>

#include "code_page-win32.h"
#include "command_line.h"
#include "os-win32.h"

using os::Reason;
using os::Utf8;
using os::Wide;
using os::Widen;

namespace {

// Only one child is started at a time, so that a child inherits its own
// pipe's end and no other.
std::mutex start_mutex;

}  // namespace

struct CheckProcess {
  HANDLE process;
  // The pipe's read end, or nullptr when the console is dropped.
  HANDLE output;
};

std::string FindScencheck(const char* /*argv0*/, std::string* reason) {
  std::wstring own(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, &own[0], static_cast<DWORD>(own.size()));
  own.resize(n);
  std::size_t sep = own.find_last_of(L"\\/");
  // sep + 1 keeps the separator: C:\bin\all.exe gives C:\bin\scencheck.exe.
  std::wstring path = (sep == std::wstring::npos ? std::wstring() : own.substr(0, sep + 1)) +
                      L"scencheck.exe";
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return Utf8(path);
  }
  *reason = "cannot find scencheck beside scencheck-all: " + Utf8(path);
  return "";
}

// Builds one quoted command line, as CreateProcessW takes no argument array, and gives the child
// inheritable handles for its three standard streams. On success the caller owns the record until
// WaitCheck.
CheckProcess* StartCheck(const char* scencheck, const std::string& tool_path, Console console,
                         std::string* reason) {
  std::wstring exe = Wide(scencheck);
  std::wstring line;
  AppendQuotedArgument(exe, &line);
  line += L' ';
  AppendQuotedArgument(Widen(tool_path, CP_ACP), &line);

  // Held until return, so that this process's inheritable write end is closed before another child
  // can start and inherit it.
  std::lock_guard<std::mutex> lock(start_mutex);
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE null_device = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherit, OPEN_EXISTING, 0, nullptr);
  HANDLE read_end = nullptr;
  // Without a capture, output shares the null device's handle; the comparison before closing
  // write_end keeps that handle from being closed twice.
  HANDLE write_end = null_device;
  if (console == Console::kCaptured) {
    // With null attributes neither end is inheritable. Only the write end is then made so, and the
    // read end stays with this process.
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
  // CreateProcessW may modify the command line, hence the writable buffer.
  BOOL started = CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                &startup, &info);
  // Taken at once, because the CloseHandle calls below can overwrite the last error.
  DWORD error = GetLastError();
  // The child has its own copy by now. If this one stayed open, ReadFile would never see the pipe
  // break and a reader would wait forever.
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
    // A broken pipe means that every write end is closed and the data is used up: the normal end
    // of output, not an error.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
  return static_cast<long>(got);
}

int WaitCheck(CheckProcess* process) {
  // Closing the read end before the wait makes a child that is still writing fail rather than
  // block on a full pipe. Output not read by now is lost.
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
