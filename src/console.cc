#include "console.h"

#include <cstring>

#include "platform.h"

namespace {

constexpr std::size_t kConsoleBufferSize = 256 * 1024;
// In-place runs shorter than this are copied into the buffer instead of
// costing a write of their own.
constexpr std::size_t kDirectWriteMin = 16 * 1024;

char console_buffer[kConsoleBufferSize];
std::size_t console_used = 0;
// Bytes printed in place and not yet sent: they follow the buffer's bytes.
const char* run_start = nullptr;
const char* run_end = nullptr;
bool console_lost = false;

void SendToStdout(const char* bytes, std::size_t size) {
  if (console_lost || size == 0) return;
  if (!WriteStdout(bytes, size)) console_lost = true;
}

void SendBuffer() {
  SendToStdout(console_buffer, console_used);
  console_used = 0;
}

void Copy(const char* bytes, std::size_t size) {
  if (size > kConsoleBufferSize - console_used) {
    SendBuffer();
    if (size > kConsoleBufferSize) {
      SendToStdout(bytes, size);
      return;
    }
  }
  std::memcpy(console_buffer + console_used, bytes, size);
  console_used += size;
}

// Puts the pending in-place run out, after what the buffer holds.
void EndRun() {
  if (run_start == run_end) return;
  std::size_t size = static_cast<std::size_t>(run_end - run_start);
  if (size < kDirectWriteMin) {
    Copy(run_start, size);
  } else {
    SendBuffer();
    SendToStdout(run_start, size);
  }
  run_start = run_end = nullptr;
}

}  // namespace

void PrintLine(const char* text) { PrintLineBytes(text, std::strlen(text)); }

void PrintLineBytes(const char* bytes, std::size_t size) {
  EndRun();
  Copy(bytes, size);
  // The platform's own line end: a Windows console in text mode makes CR LF
  // of it.
  Copy("\n", 1);
}

void PrintLineInPlace(const char* bytes, std::size_t size) {
  if (bytes != run_end) {
    EndRun();
    run_start = bytes;
  }
  run_end = bytes + size + 1;
}

void FlushConsole() {
  EndRun();
  SendBuffer();
}

void DropConsole() { console_lost = true; }
