// Windows implementation of platform.h. Paths and arguments are ANSI (the
// code page 932 bytes the rest of the tool works on). Script and report go
// through the CRT's low-level I/O in binary mode, so the tool's own text-form
// reader and writer see and make the same bytes as on POSIX; only standard
// output is left in text mode, which turns each line feed into CR LF.
#include "platform.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <winternl.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "run_state.h"

namespace {

constexpr int kStdout = 1;

// The CRT takes counts as unsigned int; larger requests go in slices.
constexpr std::size_t kMaxSlice = INT_MAX / 2;

// The report is shared for everything, so that holding it blocks nobody.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Windows keeps each thread's last error already: the tool's own codes go
// in the same slot, as DWORDs that no system code reaches.
void KeepError(int code) { SetLastError(static_cast<DWORD>(code)); }

// After a CRT call: a write that the system took no byte of without an
// error of its own is a full disk to the CRT, which says so only in errno.
int CrtError() {
  DWORD error = GetLastError();
  return error == 0 && errno == ENOSPC ? static_cast<int>(ERROR_DISK_FULL) : static_cast<int>(error);
}

unsigned int Slice(std::size_t size) {
  return static_cast<unsigned int>(size < kMaxSlice ? size : kMaxSlice);
}

// Writes everything to a CRT descriptor, across short writes.
int WriteFully(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    SetLastError(0);
    int put = _write(fd, bytes, Slice(size));
    if (put <= 0) {
      KeepError(CrtError());
      return 0;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return 1;
}

HANDLE OsHandle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

unsigned long long Join(DWORD high, DWORD low) {
  return (static_cast<unsigned long long>(high) << 32) | low;
}

// Describes the file behind handle, which must be a plain file on a disk:
// no directory, no reparse point, no device or pipe.
bool DescribeDiskFile(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, info) &&
         (info->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// Which file on which volume handle is on; false unless it is a disk file.
// (A directory never gets here: it opens only with backup semantics.)
bool FileIdentity(HANDLE handle, FILE_ID_INFO* id) {
  return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK &&
         GetFileInformationByHandleEx(handle, FileIdInfo, id, sizeof *id);
}

// Why CreateFileA refused a report for writing: a folder or a read-only
// file at the path is refused as access denied, which says neither.
int ReportOpenError(const char* path, DWORD error) {
  DWORD attributes = error == ERROR_ACCESS_DENIED ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
  if (attributes == INVALID_FILE_ATTRIBUTES) return static_cast<int>(error);
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) return kRefusedNotRegular;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return kRefusedReadOnly;
  return static_cast<int>(error);
}

// NtQueryDirectoryFile, which Win32 offers no name-filtered form of.
using QueryDirectoryFile = NTSTATUS(NTAPI*)(HANDLE, HANDLE, PIO_APC_ROUTINE, PVOID,
                                            PIO_STATUS_BLOCK, PVOID, ULONG,
                                            FILE_INFORMATION_CLASS, BOOLEAN, PUNICODE_STRING,
                                            BOOLEAN);
constexpr int kFileIdBothDirectoryInformation = 37;

QueryDirectoryFile DirectoryQuery() {
  static const QueryDirectoryFile query = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    FARPROC proc = ntdll != nullptr ? GetProcAddress(ntdll, "NtQueryDirectoryFile") : nullptr;
    return reinterpret_cast<QueryDirectoryFile>(reinterpret_cast<void (*)()>(proc));
  }();
  return query;
}

// The same question asked by opening the path, for a folder that may be
// entered but not listed. That costs Wine a descriptor per entry, but Wine
// shows no such folder to the run.
bool OpenedPathNamesFile(const char* path, unsigned long long index) {
  HANDLE handle = CreateFileA(path, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool same = DescribeDiskFile(handle, &info) && Join(info.nFileIndexHigh, info.nFileIndexLow) == index;
  (void)CloseHandle(handle);
  return same;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Whether the folder entry that path names is the file with this index,
// itself and not a link to it. The entry is looked up in its folder, not
// opened: under Wine every closed handle of a file that the process holds
// a lock on keeps its host descriptor until the lock goes, so an open per
// entry runs out of descriptors after some thousands of entries. The
// folder's volume is not asked for, which under Wine costs a round trip to
// its mount manager: the same index on another volume needs the folder
// itself swapped, and the entry still goes into the run's own file only.
bool PathNamesFile(const char* path, unsigned long long index) {
  QueryDirectoryFile query = DirectoryQuery();
  if (query == nullptr) return false;
  // The code page CreateFileA would take the name in; room for "X:." too.
  wchar_t folder[kPathSize + 2];
  int length = MultiByteToWideChar(AreFileApisANSI() ? CP_ACP : CP_OEMCP, 0, path, -1, folder,
                                   static_cast<int>(kPathSize));
  if (length <= 1) return false;
  std::size_t end = static_cast<std::size_t>(length) - 1;
  std::size_t leaf = end;
  while (leaf > 0 && !IsSeparator(folder[leaf - 1])) --leaf;
  if (leaf == 0 && end >= 2 && folder[1] == L':') leaf = 2;
  wchar_t name[kPathSize];
  std::size_t name_length = end - leaf;
  if (name_length == 0) return false;
  std::memcpy(name, folder + leaf, name_length * sizeof(wchar_t));
  // A wildcard would match other names; CreateFileA refuses them anyway.
  for (std::size_t i = 0; i < name_length; ++i) {
    if (std::wcschr(L"*?<>\"", name[i]) != nullptr) return false;
  }
  // The folder keeps its separator, since C:\ alone is the root; a bare
  // name's folder is the current one, on its drive if one is named.
  if (leaf == 0 || folder[leaf - 1] == L':') folder[leaf++] = L'.';
  folder[leaf] = L'\0';

  HANDLE dir = CreateFileW(folder, FILE_LIST_DIRECTORY, kShareAll, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (dir == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_ACCESS_DENIED && OpenedPathNamesFile(path, index);
  }
  UNICODE_STRING mask;
  mask.Buffer = name;
  mask.Length = static_cast<USHORT>(name_length * sizeof(wchar_t));
  mask.MaximumLength = mask.Length;
  // One entry and its name, which is no longer than the one asked for.
  alignas(FILE_ID_BOTH_DIR_INFO) unsigned char found[sizeof(FILE_ID_BOTH_DIR_INFO) + sizeof name];
  IO_STATUS_BLOCK status_block;
  FILE_ID_BOTH_DIR_INFO entry;
  bool same = query(dir, nullptr, nullptr, nullptr, &status_block, found, sizeof found,
                    static_cast<FILE_INFORMATION_CLASS>(kFileIdBothDirectoryInformation), TRUE,
                    &mask, TRUE) == 0;
  if (same) {
    std::memcpy(&entry, found, sizeof entry);
    same = static_cast<unsigned long long>(entry.FileId.QuadPart) == index &&
           (entry.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  }
  (void)CloseHandle(dir);
  return same;
}

}  // namespace

void InitPlatform() {
  // Text mode is the CRT's default for standard output; set it anyway, since
  // the console's CR LF line ends depend on it. Should standard output be
  // missing, this fails and every later write fails alike, which the
  // console shrugs off.
  (void)_setmode(kStdout, _O_TEXT);
}

DeleteResult DeleteFilePath(const char* path) {
  // DeleteFileA never removes a directory or a read-only file.
  if (DeleteFileA(path)) return DeleteResult::kDeleted;
  DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? DeleteResult::kAbsent
                                                                         : DeleteResult::kRefused;
}

int LastPlatformError() { return static_cast<int>(GetLastError()); }

int OpenInput(const char* path) {
  int fd = _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return -1;  // the CRT's open leaves the system's error
  // Windows refuses to open a directory this way; the check keeps the rule
  // in one place should a CRT ever allow it.
  struct _stat64 st;
  const bool described = _fstat64(fd, &st) == 0;
  if (!described || (st.st_mode & _S_IFMT) == _S_IFDIR) {
    int error = described ? kRefusedNotRegular : CrtError();
    _close(fd);
    KeepError(error);
    return -1;
  }
  return fd;
}

long ReadInput(int handle, char* buffer, std::size_t size) {
  int got = _read(handle, buffer, Slice(size));
  return got < 0 ? -1 : static_cast<long>(got);  // the CRT's read leaves the system's error
}

void CloseInput(int handle) { (void)_close(handle); }

int OpenReport(const char* path, ReportOpen how, ReportFile* file) {
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, which is then refused,
  // instead of the file it names.
  HANDLE handle = CreateFileA(path, GENERIC_WRITE | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                              how == ReportOpen::kCreateNew ? CREATE_NEW : OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    KeepError(ReportOpenError(path, GetLastError()));
    return -1;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!DescribeDiskFile(handle, &info)) {
    (void)CloseHandle(handle);
    KeepError(kRefusedNotRegular);
    return -1;
  }
  file->volume = info.dwVolumeSerialNumber;
  file->index = Join(info.nFileIndexHigh, info.nFileIndexLow);
  file->links = info.nNumberOfLinks;
  file->size = Join(info.nFileSizeHigh, info.nFileSizeLow);
  file->read_only = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_APPEND | _O_BINARY);
  if (fd >= 0) return fd;
  int error = CrtError();
  (void)CloseHandle(handle);
  KeepError(error);
  return -1;
}

int LockReport(int handle) {
  // One byte far past any end the report reaches: it blocks no read or
  // write of the file, only another run's lock.
  OVERLAPPED where = {};
  where.OffsetHigh = 0x40000000;
  if (LockFileEx(OsHandle(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                 &where)) {
    return 1;
  }
  if (GetLastError() == ERROR_LOCK_VIOLATION) KeepError(kRefusedHeld);
  return 0;
}

int OpenReportEntry(int held, const ReportFile& held_file, const char* path, ReportFile* file) {
  // The entry goes in through the held handle itself, which appends and is
  // never closed meanwhile: under Wine, even the close of a copy of it costs
  // as much as the rest of the entry. The held handle tells the file's
  // attributes as they are now; a file deleted while held (pending until
  // its last handle goes) takes no more entries.
  HANDLE report = OsHandle(held);
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  if (!GetFileInformationByHandleEx(report, FileBasicInfo, &basic, sizeof basic) ||
      !GetFileInformationByHandleEx(report, FileStandardInfo, &standard, sizeof standard)) {
    return -1;
  }
  if (standard.DeletePending || !PathNamesFile(path, held_file.index)) {
    KeepError(kRefusedReplaced);
    return -1;
  }
  *file = held_file;
  file->links = standard.NumberOfLinks;
  file->size = static_cast<unsigned long long>(standard.EndOfFile.QuadPart);
  file->read_only = (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  return held;
}

int TruncateReport(int handle, unsigned long long size) {
  // SetEndOfFile, not the CRT's _chsize, which stops at 2 GiB.
  HANDLE file = OsHandle(handle);
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(size);
  return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) && SetEndOfFile(file) ? 1 : 0;
}

int WriteOutput(int handle, const char* bytes, std::size_t size) {
  return WriteFully(handle, bytes, size);
}

int CloseOutput(int handle) {
  SetLastError(0);
  if (_close(handle) == 0) return 1;
  KeepError(CrtError());
  return 0;
}

int StdoutIsFile(const char* path) {
  // FileIdInfo rather than GetFileInformationByHandle, which Wine does not
  // answer for a standard handle it got from the host.
  FILE_ID_INFO out_id;
  if (!FileIdentity(OsHandle(kStdout), &out_id)) return 0;
  HANDLE file = CreateFileA(path, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  FILE_ID_INFO file_id;
  bool same = FileIdentity(file, &file_id) &&
              file_id.VolumeSerialNumber == out_id.VolumeSerialNumber &&
              std::memcmp(&file_id.FileId, &out_id.FileId, sizeof out_id.FileId) == 0;
  (void)CloseHandle(file);
  return same ? 1 : 0;
}

int WriteStdout(const char* bytes, std::size_t size) {
  return WriteFully(kStdout, bytes, size);
}
