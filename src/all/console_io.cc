// The part of console_io.h that is the same on every system.
#include "console_io.h"

#include <thread>

unsigned CoreCount() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

void WriteDiagnostic(const std::string& line) {
  std::string text = line + "\n";
  (void)WriteErrors(text.data(), text.size());
}
