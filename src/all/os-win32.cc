#include "os-win32.h"

#include <cstring>

namespace os {

std::string Reason(DWORD error) {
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
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace os
