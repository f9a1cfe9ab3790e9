// Windows implementation of replace_file.h.
#include "replace_file.h"

#include <io.h>

#include <atomic>
#include <cstdlib>

#include "catalog.h"
#include "code_page-win32.h"
#include "new_file_table.h"
#include "os-win32.h"

using os::OpenForFacts;
using os::Reason;
using os::Wide;

namespace {

// One slot a job; a path longer than this is refused by CreateFileW anyway
// unless the program is long-path aware, which it is not.
NewFileTable<wchar_t, 1024, 4096> new_files;

}  // namespace

void RemoveNewFilesOnEnd() {
  new_files.Sweep([](const wchar_t* path) { (void)DeleteFileW(path); }, [] { Sleep(1); });
}

Refusal ReplaceRefusal(const std::string& path) {
  std::wstring wide = Wide(path);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {RefusalKind::kUnknown, Reason(GetLastError())};
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    return {RefusalKind::kLink, Text(Msg::kSymbolicLink)};
  }
  if (attributes & FILE_ATTRIBUTE_READONLY) return {RefusalKind::kNoWriteAccess, Text(Msg::kReadOnly)};
  HANDLE file = OpenForFacts(wide);
  if (file == INVALID_HANDLE_VALUE) return {RefusalKind::kUnknown, Reason(GetLastError())};
  BY_HANDLE_FILE_INFORMATION info;
  BOOL known = GetFileInformationByHandle(file, &info);
  (void)CloseHandle(file);
  if (known && info.nNumberOfLinks > 1) {
    return {RefusalKind::kLink, Say(Msg::kHardLinks, {std::to_string(info.nNumberOfLinks)})};
  }
  return {};
}

// A folder's read-only attribute does not stop a new file, and its ACL is
// only known by trying: --fix finds out.
std::string FolderRefusal(const std::string& /*script*/) { return ""; }

namespace {

// The facts a stamp compares, in one string; the count of links too, since
// a link made meanwhile would be split from the script, and the read-only
// attribute, since ReplaceFileW would replace a script made read-only.
std::string Stamp(const BY_HANDLE_FILE_INFORMATION& info) {
  const DWORD facts[] = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow,
                         info.nFileSizeHigh, info.nFileSizeLow, info.ftLastWriteTime.dwHighDateTime,
                         info.ftLastWriteTime.dwLowDateTime, info.nNumberOfLinks,
                         info.dwFileAttributes & FILE_ATTRIBUTE_READONLY};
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
  return known ? Stamp(info) : std::string();
}

}  // namespace

std::string OpenedFileStamp(int handle) {
  auto file = reinterpret_cast<HANDLE>(_get_osfhandle(handle));
  BY_HANDLE_FILE_INFORMATION info;
  if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &info)) return std::string();
  return Stamp(info);
}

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
  if (got == 0 || got >= n) return path;
  full.resize(got);
  return full;
}

std::wstring FolderPart(const std::wstring& path) {
  std::size_t sep = path.find_last_of(L"\\/");
  if (sep != std::wstring::npos) return path.substr(0, sep + 1);
  if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
  return std::wstring();
}

void RemoveNewFile(NewFile* file) {
  if (file->handle != INVALID_HANDLE_VALUE) (void)CloseHandle(file->handle);
  (void)DeleteFileW(file->path.c_str());
  new_files.Remove(file->slot);
  delete file;
}

// Creates the new file at file->path, known to the control handler before
// it exists; it may delete it while it is open. The error, or 0.
DWORD MakeNewFile(NewFile* file) {
  file->slot = new_files.Add(file->path.c_str(), file->path.size());
  while (file->slot < 0 && file->path.size() < 4096) {
    Sleep(1);  // every slot is some job's: one frees soon
    file->slot = new_files.Add(file->path.c_str(), file->path.size());
  }
  if (file->slot < 0) return ERROR_FILENAME_EXCED_RANGE;
  if (!new_files.BeginMaking()) Sleep(INFINITE);  // the run is ending
  file->handle = CreateFileW(file->path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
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
  if (!FlushFileBuffers(file->handle)) return GetLastError();
  HANDLE handle = file->handle;
  file->handle = INVALID_HANDLE_VALUE;
  if (!CloseHandle(handle)) return GetLastError();
  // The last look at the script, right before it is replaced.
  if (PathStamp(file->script) != file->stamp) return kScriptChangedError;
  if (!ReplaceFileW(file->script.c_str(), file->path.c_str(), nullptr,
                    REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    return GetLastError();
  }
  return 0;
}

}  // namespace

NewFile* CreateNewFile(const std::string& script, const std::string& stamp, std::string* reason) {
  static std::atomic<unsigned> serial{0};
  auto* file = new NewFile{std::wstring(), FullPath(Wide(script)), stamp, INVALID_HANDLE_VALUE, -1};
  std::wstring folder = FolderPart(file->script);
  DWORD error = 0;
  do {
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

bool WriteNewFile(NewFile* file, const char* bytes, std::size_t size, std::string* reason) {
  while (size > 0) {
    DWORD put = 0;
    BOOL wrote = WriteFile(file->handle, bytes, static_cast<DWORD>(size), &put, nullptr);
    if (!wrote || put == 0) {
      // Nothing written without an error: the disk took no more.
      *reason = Reason(wrote ? static_cast<DWORD>(ERROR_HANDLE_DISK_FULL) : GetLastError());
      return false;
    }
    bytes += put;
    size -= put;
  }
  return true;
}

Replaced ReplaceWithNewFile(NewFile* file, std::string* reason) {
  DWORD error = FinishNewFile(file);
  if (error != 0) {
    if (error != kScriptChangedError) *reason = Reason(error);
    RemoveNewFile(file);
    return error == kScriptChangedError ? Replaced::kScriptChanged : Replaced::kFailed;
  }
  new_files.Remove(file->slot);
  delete file;
  return Replaced::kDone;
}

void DropNewFile(NewFile* file) { RemoveNewFile(file); }

void TestHoldMend() {
  const wchar_t* flag = _wgetenv(L"SCENCHECK_ALL_TEST_HOLD");
  if (flag == nullptr || *flag == L'\0') return;
  os::HoldUntilRemoved(flag);
}
