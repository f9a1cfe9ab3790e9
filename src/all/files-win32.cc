// Windows implementation of files.h. The program works in UTF-16 with the
// system and in UTF-8 inside; scencheck is handed its script in the ANSI
// code page, which is all it reads.
#include "files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "catalog.h"
#include "code_page-win32.h"
#include "device_name.h"
#include "os-win32.h"

using os::Identity;
using os::OpenForFacts;
using os::Reason;
using os::Utf8;
using os::Wide;
using os::Widen;

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

PathFacts StatPath(const std::string& path) {
  if (path.empty()) return {PathKind::kMissing, "", Reason(ERROR_FILE_NOT_FOUND)};
  // Opening COM1 may wait for ever: a device is known by its name.
  if (IsDeviceName(path)) return {PathKind::kOther, "", ""};
  HANDLE file = OpenForFacts(Wide(path));
  if (file == INVALID_HANDLE_VALUE) return {PathKind::kMissing, "", Reason(GetLastError())};
  PathFacts facts{PathKind::kOther, "", ""};
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info)) {
    facts.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::kFolder : PathKind::kFile;
    facts.id = Identity(file);
  }
  (void)CloseHandle(file);
  return facts;
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries, std::string* reason) {
  std::wstring pattern = Wide(JoinPath(path, "*"));
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return true;  // nothing in it
    // Past MAX_PATH the system calls a folder not found; say why.
    if (error == ERROR_PATH_NOT_FOUND &&
        GetFullPathNameW(pattern.c_str(), 0, nullptr, nullptr) > MAX_PATH) {
      error = ERROR_FILENAME_EXCED_RANGE;
    }
    *reason = Say(Msg::kCannotReadFolder, {Reason(error)});
    return false;
  }
  do {
    std::wstring name = found.cFileName;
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
    std::string utf8 = Utf8(name);
    // Listed as a file, opened as a device (Wine shows a host's nul.txt so).
    if (kind == EntryKind::kFile && IsDeviceName(utf8)) {
      entries->push_back({utf8, EntryKind::kDevice, Text(Msg::kNotRegularFile)});
      continue;
    }
    entries->push_back({utf8, kind, ""});
  } while (FindNextFileW(find, &found));
  DWORD error = GetLastError();
  (void)FindClose(find);
  if (error != ERROR_NO_MORE_FILES) {
    *reason = Say(Msg::kCannotReadFolder, {Reason(error)});
    return false;
  }
  return true;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || IsSeparator(folder.back()) || folder.back() == ':') return folder + name;
  return folder + "\\" + name;
}

std::string SlashPath(const std::string& display_path) {
  // "C:" names a drive's folder, not a step a patch could make.
  bool drive = display_path.size() >= 2 && display_path[1] == ':';
  std::string path = display_path.substr(drive ? 2 : 0);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

SplitName SplitPath(const std::string& display_path) {
  std::size_t sep = display_path.find_last_of("\\/");
  // \a.txt and C:\a.txt are in a root, which keeps its separator.
  if (sep != std::string::npos) return {display_path.substr(0, sep + 1), display_path.substr(sep + 1)};
  // C:a.txt is in the drive's current folder.
  if (display_path.size() >= 2 && display_path[1] == ':') {
    return {display_path.substr(0, 2) + ".", display_path.substr(2)};
  }
  return {".", display_path};
}

namespace {

// A final path as the system gives it ("\\?\C:\game", "\\?\UNC\server\share")
// in the form files.h gives physical folders.
std::string PhysicalForm(std::wstring final_path) {
  const std::wstring unc = L"\\\\?\\UNC\\";
  const std::wstring local = L"\\\\?\\";
  if (final_path.compare(0, unc.size(), unc) == 0) {
    final_path = L"\\\\" + final_path.substr(unc.size());
  } else if (final_path.compare(0, local.size(), local) == 0) {
    final_path = final_path.substr(local.size());
  }
  for (wchar_t& c : final_path) {
    if (c == L'\\') c = L'/';
  }
  return Utf8(final_path);
}

}  // namespace

bool PhysicalFolder(const std::string& display_folder, std::string* path) {
  HANDLE folder = OpenForFacts(Wide(display_folder));
  if (folder == INVALID_HANDLE_VALUE) return false;
  std::wstring final_path(MAX_PATH, L'\0');
  DWORD size = 0;
  for (;;) {
    size = GetFinalPathNameByHandleW(folder, &final_path[0], static_cast<DWORD>(final_path.size()),
                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size < final_path.size()) break;
    final_path.resize(size);  // too small: size holds the length the path needs
  }
  (void)CloseHandle(folder);
  if (size == 0) return false;
  final_path.resize(size);
  *path = PhysicalForm(final_path);
  return true;
}

bool ToToolPath(const std::string& path, std::string* tool_path) { return os::Utf8ToAnsi(path, tool_path); }

std::string ToDisplayPath(const std::string& tool_path) { return Utf8(Widen(tool_path, CP_ACP)); }

namespace {

std::string KeyOfWidePath(const std::wstring& wide) {
  std::size_t sep = wide.find_last_of(L"\\/");
  std::wstring folder;
  std::wstring name;
  if (sep != std::wstring::npos) {
    folder = wide.substr(0, sep + 1);
    name = wide.substr(sep + 1);
  } else if (wide.size() >= 2 && wide[1] == L':') {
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
  if (id.empty()) return "path:" + Utf8(folder) + "|" + Utf8(name);
  return "id:" + id + "/" + Utf8(name);
}

}  // namespace

std::string ReportKey(const std::string& tool_report_path) {
  return KeyOfWidePath(Widen(tool_report_path, CP_ACP));
}

std::string NameKey(const std::string& display_path) { return KeyOfWidePath(Wide(display_path)); }

namespace {

// Opens path for reading in binary; -1 with *reason set, also when it is
// not a regular file (or, with pipe_too, a pipe) once open.
int OpenReading(const std::string& path, bool pipe_too, const char* refusal, int not_regular, std::string* reason) {
  int fd = _wopen(Wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    *reason = Reason(GetLastError());
    return -1;
  }
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD type = GetFileType(handle);
  struct _stat64 st;
  bool wanted = _fstat64(fd, &st) == 0 &&
                ((type == FILE_TYPE_DISK && (st.st_mode & _S_IFMT) == _S_IFREG) ||
                 (pipe_too && type == FILE_TYPE_PIPE && (st.st_mode & _S_IFMT) == _S_IFIFO));
  if (!wanted) {
    (void)_close(fd);
    *reason = refusal;
    return not_regular;
  }
  return fd;
}

// Which file on which volume: FileIdInfo, which Wine answers for a
// standard handle it got from the host too; "" unless it is a disk file.
std::string DiskFileIdentity(HANDLE handle) {
  FILE_ID_INFO id;
  BY_HANDLE_FILE_INFORMATION info;
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr || GetFileType(handle) != FILE_TYPE_DISK ||
      !GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    return "";
  }
  // A folder is no script, nor an output.
  if (GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return "";
  std::string bytes(sizeof id.VolumeSerialNumber + sizeof id.FileId, '\0');
  std::memcpy(&bytes[0], &id.VolumeSerialNumber, sizeof id.VolumeSerialNumber);
  std::memcpy(&bytes[sizeof id.VolumeSerialNumber], &id.FileId, sizeof id.FileId);
  return bytes;
}

}  // namespace

void TestHoldOpen() {
  static std::atomic<bool> held{false};
  const wchar_t* flag = _wgetenv(L"SCENCHECK_ALL_TEST_HOLD_OPEN");
  if (flag == nullptr || *flag == L'\0' || held.exchange(true)) return;
  os::HoldUntilRemoved(flag);
}

int OpenDisplayPath(const std::string& path, std::string* reason) {
  TestHoldOpen();
  // Opening COM1 may wait for ever: a device is known by its name first,
  // by its type once open.
  if (IsDeviceName(path)) {
    *reason = Text(Msg::kNotRegularFile);
    return kNotARegularFile;
  }
  return OpenReading(path, false, Text(Msg::kNotRegularFile), kNotARegularFile, reason);
}

std::string FileIdentity(const std::string& path) {
  if (path.empty() || IsDeviceName(path)) return "";
  HANDLE file = OpenForFacts(Wide(path));
  if (file == INVALID_HANDLE_VALUE) return "";
  std::string id = DiskFileIdentity(file);
  (void)CloseHandle(file);
  return id;
}

std::string StreamIdentity(StandardStream stream) {
  return DiskFileIdentity(GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE));
}

// Wine gives no volume serial number for a standard handle it got from the
// host (0, which no volume has): there the file IDs alone tell.
bool SameFile(const std::string& a, const std::string& b) {
  constexpr std::size_t kVolume = sizeof(FILE_ID_INFO::VolumeSerialNumber);
  if (a.size() != b.size() || a.size() < kVolume || a.compare(kVolume, std::string::npos, b, kVolume) != 0) {
    return false;
  }
  const std::string unknown(kVolume, '\0');
  return a.compare(0, kVolume, b, 0, kVolume) == 0 || a.compare(0, kVolume, unknown) == 0 ||
         b.compare(0, kVolume, unknown) == 0;
}

// A named pipe (\\.\pipe\NAME) is read; a device such as CON is not.
int OpenListPath(const std::string& path, std::string* reason) {
  return OpenReading(path, true, Text(Msg::kNotAListWindows), -1, reason);
}

int OpenStandardInput(std::string* reason) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (in == nullptr || in == INVALID_HANDLE_VALUE) {
    *reason = Text(Msg::kStdinNotOpen);
    return -1;
  }
  // A handle of our own, read in binary: the CRT's descriptor 0 may be in
  // text mode, which would turn CR LF and stop at a 0x1A.
  HANDLE own = nullptr;
  HANDLE self = GetCurrentProcess();
  if (!DuplicateHandle(self, in, self, &own, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    *reason = Reason(GetLastError());
    return -1;
  }
  int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(own), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    *reason = Reason(GetLastError());
    (void)CloseHandle(own);
  }
  return fd;
}

bool SeekInput(int handle, unsigned long long offset) {
  auto to = static_cast<__int64>(offset);
  return _lseeki64(handle, to, SEEK_SET) == to;
}
