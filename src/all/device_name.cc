/*
 * Tells from the text of a path alone, opening nothing, whether its last step names a device.
 * IsDeviceName cuts the path down to that step and DevicePart cuts the step to its base, which is
 * then compared with the fixed names and the numbered ports.
 */
#include "device_name.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The name's device part: up to its first dot or colon, trailing spaces off.
std::string_view DevicePart(std::string_view name) {
  // With neither in the name, npos makes substr take all of it; "NUL .txt" gives "NUL ", then
  // "NUL".
  std::size_t end = name.find_first_of(".:");
  std::string_view base = name.substr(0, end);
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  return base;
}

// COM and LPT take one digit, or a superscript one, two or three.
bool IsNumberedPort(std::string_view base) {
  if (base.size() < 4) return false;
  std::string_view stem = base.substr(0, 3);
  if (!SameIgnoringCase(stem, "COM") && !SameIgnoringCase(stem, "LPT")) return false;
  std::string_view number = base.substr(3);
  if (number.size() == 1) return number[0] >= '0' && number[0] <= '9';
  // Each superscript is two bytes in UTF-8, so the one-byte test above cannot match it.
  return number == "\xc2\xb9" || number == "\xc2\xb2" || number == "\xc2\xb3";
}

}  // namespace

bool IsDeviceName(std::string_view path) {
  if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == '.' && IsSeparator(path[3])) {
    return true;
  }
  std::size_t sep = path.find_last_of("\\/");
  std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
  // "C:NUL" names the device too.
  if (sep == std::string_view::npos && name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  // The drive must be off by now: DevicePart stops at the first colon and would make "C" of
  // "C:NUL".
  std::string_view base = DevicePart(name);
  constexpr std::string_view kDevices[] = {"NUL", "AUX", "CON", "PRN", "CONIN$", "CONOUT$"};
  return std::any_of(std::begin(kDevices), std::end(kDevices),
                     [&](std::string_view device) { return SameIgnoringCase(base, device); }) ||
         IsNumberedPort(base);
}
