// The part of console_io.h that is the same on every system.
#include "console_io.h"

#include <atomic>
#include <thread>

namespace {

std::atomic<bool> output_unwritten{false};
std::atomic<bool> errors_unwritten{false};

}  // namespace

void LeaveOutputUnwritten() { output_unwritten = true; }
void LeaveErrorsUnwritten() { errors_unwritten = true; }
bool OutputLeftUnwritten() { return output_unwritten; }
bool ErrorsLeftUnwritten() { return errors_unwritten; }

unsigned CoreCount() {
  unsigned n = std::thread::hardware_concurrency();
  // hardware_concurrency gives 0 when it cannot tell the number; that becomes 1 here, so a caller
  // never gets a count of zero.
  return n == 0 ? 1 : n;
}

void WriteDiagnostic(const std::string& line) {
  // Joined first, so that the line and its feed reach WriteErrors in one call.
  std::string text = line + "\n";
  (void)WriteErrors(text.data(), text.size());
}
