/*
 * Puts Win32 error codes into the catalog's words, and reads a file's identity from an open
 * handle. OpenForFacts asks for no access to the data, which is enough for the query Identity
 * makes. HoldUntilRemoved stands apart from these and polls for a flag file.
 */
#include "os-win32.h"

#include <cstring>

#include "catalog.h"

namespace os {

std::string Reason(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      return Text(Msg::kNoSuchFile);
    case ERROR_ACCESS_DENIED: return Text(Msg::kPermissionDenied);
    case ERROR_SHARING_VIOLATION: return Text(Msg::kInUse);
    case ERROR_CANT_RESOLVE_FILENAME: return Text(Msg::kTooManyLinks);
    case ERROR_FILENAME_EXCED_RANGE: return Text(Msg::kNameTooLong);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return Text(Msg::kNoSpace);
    case ERROR_WRITE_PROTECT: return Text(Msg::kReadOnlyFileSystem);
    case ERROR_FILE_TOO_LARGE: return Text(Msg::kFileTooLarge);
    // A code with no words of its own is told by its number: 1450 is handed on as the text "1450".
    default: return Say(Msg::kWindowsError, {std::to_string(error)});
  }
}

std::string Identity(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return std::string();
  char id[3 * sizeof(DWORD)];
  std::memcpy(id, &info.dwVolumeSerialNumber, sizeof(DWORD));
  std::memcpy(id + sizeof(DWORD), &info.nFileIndexHigh, sizeof(DWORD));
  std::memcpy(id + 2 * sizeof(DWORD), &info.nFileIndexLow, sizeof(DWORD));
  return std::string(id, sizeof id);
}

HANDLE OpenForFacts(const std::wstring& path) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. A failure comes back as
  // INVALID_HANDLE_VALUE.
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

void HoldUntilRemoved(const wchar_t* flag) {
  HANDLE file = CreateFileW(flag, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Closed before the wait: a deleted file's name can linger while a handle to it is open.
  if (file != INVALID_HANDLE_VALUE) (void)CloseHandle(file);
  for (int waited = 0; waited < 120000 && GetFileAttributesW(flag) != INVALID_FILE_ATTRIBUTES; ++waited) {
    Sleep(1);
  }
}

}  // namespace os
