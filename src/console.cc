#include "console.h"

#include <cstddef>
#include <cstring>

#include "platform.h"

namespace {

constexpr std::size_t kConsoleBufferSize = 64 * 1024;
char console_buffer[kConsoleBufferSize];
std::size_t console_used = 0;
bool console_lost = false;

void SendToStdout(const char* bytes, std::size_t size) {
  if (console_lost || size == 0) return;
  if (!WriteStdout(bytes, size)) console_lost = true;
}

void Print(const char* bytes, std::size_t size) {
  if (size > kConsoleBufferSize - console_used) {
    FlushConsole();
    if (size > kConsoleBufferSize) {
      SendToStdout(bytes, size);
      return;
    }
  }
  std::memcpy(console_buffer + console_used, bytes, size);
  console_used += size;
}

}  // namespace

void PrintLine(const char* text) {
  Print(text, std::strlen(text));
  // The platform's own line end: a Windows console in text mode makes CR LF
  // of it.
  Print("\n", 1);
}

void FlushConsole() {
  SendToStdout(console_buffer, console_used);
  console_used = 0;
}
