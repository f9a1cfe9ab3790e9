#include "check_path.h"

#include <cstring>

#include "text.h"

namespace {

constexpr char kCheckSuffix[] = "_check.txt";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Drive, directory and base name lie one after the other at the start of the
// path, so together they are its first StemLength bytes: the path without
// its extension. The walk steps over two-byte characters whole, so that a
// second byte is never taken for a separator or a dot. A lead byte before a
// byte that cannot follow it (a UTF-8 name's last byte before '/' or '.')
// stands alone, so that the separator or dot after it still counts.
std::size_t StemLength(const char* path) {
  std::size_t i = (path[0] != '\0' && path[1] == ':') ? 2 : 0;  // drive
  std::size_t base_start = i;
  std::size_t last_dot = 0;
  bool seen_dot = false;
  while (path[i] != '\0') {
    if (IsLeadByte(path[i])) {
      if (path[i + 1] == '\0') break;  // a character cut at the end is dropped
      i += IsTrailByte(path[i + 1]) ? 2 : 1;
      continue;
    }
    if (IsSeparator(path[i])) base_start = i + 1;
    if (path[i] == '.') {
      last_dot = i;
      seen_dot = true;
    }
    ++i;
  }
  // A dot inside the directory never shortens the base name.
  return (seen_dot && last_dot >= base_start) ? last_dot : i;
}

}  // namespace

int MakeCheckFilePath(const char* scenario, char (&out)[kPathSize]) {
  std::size_t stem = StemLength(scenario);
  if (stem + sizeof kCheckSuffix > kPathSize) {  // sizeof counts the terminator
    out[0] = '\0';
    return 0;
  }
  std::memcpy(out, scenario, stem);
  std::memcpy(out + stem, kCheckSuffix, sizeof kCheckSuffix);
  return 1;
}
