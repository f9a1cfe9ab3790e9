/*
 * Does with Win32 handles what the POSIX side does with descriptors. The open functions narrow a
 * HANDLE to the int that callers keep, and HandleOf widens it again for each later call. An output
 * file is emptied by EmptyOutputFile before AppendToFile first writes to it.
 */
#include "output_files.h"

#include "catalog.h"
#include "code_page-win32.h"
#include "os-win32.h"

namespace {

// The cast through INT_PTR extends the sign, so it undoes the narrowing of the open functions in a
// 64-bit process too.
HANDLE HandleOf(int handle) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(handle)); }

}  // namespace

int OpenAppendFile(const std::string& path, std::string* reason) {
  // FILE_APPEND_DATA and no FILE_WRITE_DATA: every write lands at the end,
  // as O_APPEND's; FILE_READ_ATTRIBUTES for its size.
  HANDLE file = CreateFileW(os::Wide(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *reason = os::Reason(GetLastError());
    return -1;
  }
  // Handles are 32-bit values even in a 64-bit process.
  return static_cast<int>(reinterpret_cast<INT_PTR>(file));
}

bool AppendFileSize(int handle, unsigned long long* size) {
  LARGE_INTEGER got;
  if (GetFileType(HandleOf(handle)) != FILE_TYPE_DISK || !GetFileSizeEx(HandleOf(handle), &got)) return false;
  *size = static_cast<unsigned long long>(got.QuadPart);
  return true;
}

int OpenOutputFile(const std::string& path, std::string* reason) {
  // OPEN_ALWAYS keeps what an existing file holds; CREATE_ALWAYS would empty it here.
  HANDLE file = CreateFileW(os::Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *reason = os::Reason(GetLastError());
    return -1;
  }
  return static_cast<int>(reinterpret_cast<INT_PTR>(file));
}

bool EmptyOutputFile(int handle, std::string* reason) {
  HANDLE file = HandleOf(handle);
  if (GetFileType(file) != FILE_TYPE_DISK) return true;
  LARGE_INTEGER start = {};
  // SetEndOfFile cuts at the file pointer, so the move to the start has to come first.
  if (SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && SetEndOfFile(file)) return true;
  *reason = os::Reason(GetLastError());
  return false;
}

bool AppendToFile(int handle, std::string_view bytes, std::string* reason) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit length, so large output goes in pieces: 0x50000000 bytes go as
    // 0x40000000 and then 0x10000000, if each write is whole.
    DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(HandleOf(handle), bytes.data(), chunk, &written, nullptr)) {
      *reason = os::Reason(GetLastError());
      return false;
    }
    // Without this check, a write that succeeds with no bytes would repeat forever.
    if (written == 0) {
      *reason = Text(Msg::kNotEveryByte);
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

bool CloseAppendFile(int handle, std::string* reason) {
  if (CloseHandle(HandleOf(handle))) return true;
  *reason = os::Reason(GetLastError());
  return false;
}

bool CurrentFolder(std::string* path) {
  // Given no room, the call counts the closing zero; given enough, it does not. For C:\a the size
  // is 5 and got is 4.
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return false;
  std::wstring wide(size, L'\0');
  DWORD got = GetCurrentDirectoryW(size, &wide[0]);
  // A result of size or more means the folder changed to a longer path between the two calls.
  if (got == 0 || got >= size) return false;
  wide.resize(got);
  *path = os::Utf8(wide);
  return true;
}
