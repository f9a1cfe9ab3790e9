// POSIX implementation of lsp_stream.h.
#include "lsp_stream.h"

#include <errno.h>
#include <unistd.h>

#include "os-posix.h"

namespace {

class FdSource : public ByteSource {
 public:
  long Read(char* buffer, std::size_t size) override {
    for (;;) {
      ssize_t got = read(STDIN_FILENO, buffer, size);
      if (got >= 0) return static_cast<long>(got);
      // A signal that interrupts the wait is no error: the read starts again, and -1 is left for
      // real failures.
      if (errno != EINTR) return -1;
    }
  }
};

class FdSink : public ByteSink {
 public:
  bool Write(const char* bytes, std::size_t size) override {
    return os::WriteAll(STDOUT_FILENO, bytes, size) != 0;
  }
};

}  // namespace

ByteSource* StandardInput() {
  // Built on the first call and kept until exit; the caller must not delete it.
  static FdSource source;
  return &source;
}

ByteSink* StandardOutput() {
  static FdSink sink;
  return &sink;
}
