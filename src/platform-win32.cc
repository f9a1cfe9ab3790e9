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

#include <climits>

namespace {

constexpr int kStdout = 1;

// The CRT takes counts as unsigned int; larger requests go in slices.
constexpr std::size_t kMaxSlice = INT_MAX / 2;

unsigned int Slice(std::size_t size) {
  return static_cast<unsigned int>(size < kMaxSlice ? size : kMaxSlice);
}

// Writes everything to a CRT descriptor, across short writes.
int WriteFully(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    int put = _write(fd, bytes, Slice(size));
    if (put <= 0) return 0;
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return 1;
}

}  // namespace

void InitPlatform() {
  // Text mode is the CRT's default for standard output; set it anyway, since
  // the console's CR LF line ends depend on it. Should standard output be
  // missing, this fails and every later write fails alike, which the
  // console shrugs off.
  (void)_setmode(kStdout, _O_TEXT);
}

void DeleteFilePath(const char* path) {
  // DeleteFileA never removes a directory.
  (void)DeleteFileA(path);
}

int OpenInput(const char* path) {
  int fd = _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return -1;
  // Windows refuses to open a directory this way; the check keeps the rule
  // in one place should a CRT ever allow it.
  struct _stat64 st;
  if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) == _S_IFDIR) {
    _close(fd);
    return -1;
  }
  return fd;
}

long ReadInput(int handle, char* buffer, std::size_t size) {
  int got = _read(handle, buffer, Slice(size));
  return got < 0 ? -1 : static_cast<long>(got);
}

void CloseInput(int handle) { (void)_close(handle); }

int OpenAppend(const char* path) {
  int fd = _open(path, _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
  return fd < 0 ? -1 : fd;
}

int WriteOutput(int handle, const char* bytes, std::size_t size) {
  return WriteFully(handle, bytes, size);
}

int CloseOutput(int handle) { return _close(handle) == 0 ? 1 : 0; }

int WriteStdout(const char* bytes, std::size_t size) {
  return WriteFully(kStdout, bytes, size);
}
