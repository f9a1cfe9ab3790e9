#include "console.h"

#include <cstring>

#include "platform.h"

namespace {

constexpr std::size_t kConsoleBufferSize = 256 * 1024;
// Prints at least this large are written straight from the caller's bytes;
// smaller ones are copied, which costs less than a write of their own. The
// fuzz build makes it small, so that short inputs reach both ways.
#ifdef SCENCHECK_DIRECT_WRITE_MIN
constexpr std::size_t kDirectWriteMin = SCENCHECK_DIRECT_WRITE_MIN;
#else
constexpr std::size_t kDirectWriteMin = 16 * 1024;
#endif
static_assert(kDirectWriteMin <= kConsoleBufferSize, "every copy fits an empty buffer");

char console_buffer[kConsoleBufferSize];
std::size_t console_used = 0;
bool console_lost = false;
ConsoleWriteFn console_write = WriteStdout;

void Send(const char* bytes, std::size_t size) {
  if (console_lost || size == 0) return;
  if (!console_write(bytes, size)) console_lost = true;
}

void SendBuffer() {
  Send(console_buffer, console_used);
  console_used = 0;
}

}  // namespace

void PrintBytes(const char* bytes, std::size_t size) {
  if (size >= kDirectWriteMin) {
    SendBuffer();
    Send(bytes, size);
    return;
  }
  if (size > kConsoleBufferSize - console_used) SendBuffer();
  std::memcpy(console_buffer + console_used, bytes, size);
  console_used += size;
}

void PrintLine(const char* text) { PrintLineBytes(text, std::strlen(text)); }

void PrintLineBytes(const char* bytes, std::size_t size) {
  // The platform's own line end: a Windows console in text mode makes CR LF
  // of it. Echoed LF lines come here one by one, so the usual case is one
  // copy and one store.
  if (size < kConsoleBufferSize - console_used) {
    std::memcpy(console_buffer + console_used, bytes, size);
    console_buffer[console_used + size] = '\n';
    console_used += size + 1;
    return;
  }
  PrintBytes(bytes, size);
  PrintBytes("\n", 1);
}

void FlushConsole() { SendBuffer(); }

void SetConsoleOutput(ConsoleWriteFn write) {
  console_write = write != nullptr ? write : WriteStdout;
  console_used = 0;
  console_lost = false;
}

void DropConsole() { console_lost = true; }
