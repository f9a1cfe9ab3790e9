// Windows implementation of console_io.h.
#include "console_io.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <conio.h>
#include <shellapi.h>

#include "code_page-win32.h"
#include "replace_file.h"

using os::Utf8;
using os::Wide;

namespace {

// GetConsoleMode fails for a file or a pipe, which is how redirected output is told from a
// console. A process may also have no standard handle at all, hence the null test.
bool IsConsole(HANDLE handle) {
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

int WriteRaw(HANDLE handle, const char* bytes, std::size_t size) {
  while (size > 0) {
    DWORD put = 0;
    // WriteFile takes a 32-bit count, so a larger size goes out in slices of at most 1 GiB.
    DWORD slice = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
    // A write that succeeds but takes nothing counts as a failure, or the loop would never end.
    if (!WriteFile(handle, bytes, slice, &put, nullptr) || put == 0) return 0;
    bytes += put;
    size -= put;
  }
  return 1;
}

int WriteHandle(HANDLE handle, const char* bytes, std::size_t size) {
  if (IsConsole(handle)) {
    // Each call is converted by itself, so a UTF-8 character split between two calls would not
    // come out whole on a console.
    std::wstring wide = Wide(std::string(bytes, size));
    const wchar_t* p = wide.data();
    std::size_t left = wide.size();
    while (left > 0) {
      DWORD put = 0;
      // Counted in UTF-16 units: 20000 of them go as 8192, 8192 and 3616 if each call takes its
      // full slice.
      DWORD slice = static_cast<DWORD>(left < 8192 ? left : 8192);
      if (!WriteConsoleW(handle, p, slice, &put, nullptr) || put == 0) return 0;
      p += put;
      left -= put;
    }
    return 1;
  }
  return WriteRaw(handle, bytes, size);
}

// Ctrl-C, Ctrl-Break, the console closed, a log-off or shut-down: the new
// files of the mends in progress go, then the run ends as Ctrl-C ends a
// program; the system ends it anyway on the others. It runs on a thread of
// its own, not in a signal's context.
BOOL WINAPI EndOnControl(DWORD event) {
  // This must come first, as neither way out below returns to the run. FALSE passes the event on
  // to the next handler, in the end the system's default one.
  RemoveNewFilesOnEnd();
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ExitProcess(STATUS_CONTROL_C_EXIT);
  return FALSE;
}

}  // namespace

void InitAllPlatform() { (void)SetConsoleCtrlHandler(EndOnControl, TRUE); }

std::vector<std::string> ProgramArguments(int /*argc*/, char* /*argv*/[]) {
  std::vector<std::string> args;
  int count = 0;
  // The arguments are split anew from the Unicode command line, because argv holds them in the
  // ANSI code page, which may lack some of their characters.
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8(wide[i]));
  (void)LocalFree(wide);
  return args;
}

int WriteResults(const char* bytes, std::size_t size) {
  return OutputLeftUnwritten() || WriteHandle(GetStdHandle(STD_OUTPUT_HANDLE), bytes, size);
}

int WriteBytes(const char* bytes, std::size_t size) {
  return OutputLeftUnwritten() || WriteRaw(GetStdHandle(STD_OUTPUT_HANDLE), bytes, size);
}

int WriteErrors(const char* bytes, std::size_t size) {
  return ErrorsLeftUnwritten() || WriteHandle(GetStdHandle(STD_ERROR_HANDLE), bytes, size);
}

// A pipe's writer learns that its reader has gone only from a write.
bool OutputReaderGone() { return false; }

ConsoleFacts ReadConsoleFacts() {
  ConsoleFacts facts{false, 0, false};
  facts.has_console = GetConsoleWindow() != nullptr;
  DWORD ids[4];
  // The call returns the full number of processes even when it exceeds the four slots, so ids
  // itself is not read.
  facts.console_processes = static_cast<int>(GetConsoleProcessList(ids, 4));
  facts.stdin_is_console = IsConsole(GetStdHandle(STD_INPUT_HANDLE));
  return facts;
}

void WaitForKey(const char* prompt) {
  // CONOUT$ reaches the console even when standard output is redirected. Read access is needed
  // too, for the GetConsoleMode call in IsConsole.
  HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  std::string text = std::string(prompt) + "\n";
  (void)WriteHandle(console, text.data(), text.size());
  (void)CloseHandle(console);
  (void)_getwch();
}

Language UserLanguage() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::kJapanese
                                                                    : Language::kEnglish;
}
