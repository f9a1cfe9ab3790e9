// Windows implementation of lsp_stream.h: the standard handles, read and
// written with ReadFile and WriteFile, which turn no line ends.
#include "lsp_stream.h"

#include <windows.h>

namespace {

// A block of one call: a DWORD's worth at most.
constexpr std::size_t kMostPerCall = 1u << 30;

class HandleSource : public ByteSource {
 public:
  long Read(char* buffer, std::size_t size) override {
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(size < kMostPerCall ? size : kMostPerCall);
    if (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, want, &got, nullptr)) {
      return static_cast<long>(got);
    }
    // The writer of a pipe went away: the end of the input.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
};

class HandleSink : public ByteSink {
 public:
  bool Write(const char* bytes, std::size_t size) override {
    HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    while (size > 0) {
      DWORD put = 0;
      DWORD slice = static_cast<DWORD>(size < kMostPerCall ? size : kMostPerCall);
      if (!WriteFile(handle, bytes, slice, &put, nullptr) || put == 0) return false;
      bytes += put;
      size -= put;
    }
    return true;
  }
};

}  // namespace

ByteSource* StandardInput() {
  static HandleSource source;
  return &source;
}

ByteSink* StandardOutput() {
  static HandleSink sink;
  return &sink;
}
