// Fuzzes the report-path derivation: any bytes in. The result is either the
// refusal, with an empty path, or a terminated path of at most 259 bytes
// that ends in "_check.txt" and equals what a second, character-by-character
// derivation gives. The output array is exactly as large as the tool's, on
// the heap, so a write past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "check_path.h"

namespace {

constexpr char kSuffix[] = "_check.txt";

bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc); }
bool IsTrail(unsigned char b) { return (b >= 0x40 && b <= 0x7e) || (b >= 0x80 && b <= 0xfc); }

// The path without its extension. Cuts the path after the drive into
// characters first, then looks at whole characters only. A lead byte makes
// a character with the byte after it only if that byte can be a second byte.
std::string ReferenceStem(const std::string& path) {
  std::size_t drive = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  std::vector<std::string> chars;
  for (std::size_t i = drive; i < path.size();) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(path[at]); };
    if (IsLead(byte(i)) && i + 1 == path.size()) break;  // a lead byte at the very end is dropped
    std::size_t n = IsLead(byte(i)) && IsTrail(byte(i + 1)) ? 2 : 1;
    chars.push_back(path.substr(i, n));
    i += n;
  }
  std::size_t base = 0;  // first character of the base name
  for (std::size_t c = 0; c < chars.size(); ++c) {
    if (chars[c] == "\\" || chars[c] == "/") base = c + 1;
  }
  std::size_t end = chars.size();
  for (std::size_t c = base; c < chars.size(); ++c) {
    if (chars[c] == ".") end = c;
  }
  std::string stem = path.substr(0, drive);
  for (std::size_t c = 0; c < end; ++c) stem += chars[c];
  return stem;
}

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "check_path_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A path is a C string: it ends at the first zero byte.
  const std::size_t length = strnlen(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<char[]> scenario(new char[length + 1]);
  std::memcpy(scenario.get(), data, length);
  scenario[length] = '\0';
  std::unique_ptr<char[][kPathSize]> out(new char[1][kPathSize]);
  std::memset(out[0], 'Z', kPathSize);

  int made = MakeCheckFilePath(scenario.get(), out[0]);

  const std::string want = ReferenceStem(std::string(scenario.get(), length)) + kSuffix;
  Require(made == 0 || made == 1, "result is neither 0 nor 1");
  Require(std::memchr(out[0], '\0', kPathSize) != nullptr, "path is not terminated");
  const std::string got(out[0]);
  if (made == 0) {
    Require(got.empty(), "refused, but the path is not empty");
    Require(want.size() > kPathSize - 1, "refused a path that fits");
  } else {
    Require(got.size() <= kPathSize - 1, "path longer than 259 bytes");
    Require(got.size() >= sizeof kSuffix - 1 &&
                got.compare(got.size() - (sizeof kSuffix - 1), std::string::npos, kSuffix) == 0,
            "path does not end in _check.txt");
    Require(got == want, "path differs from the reference derivation");
  }
  return 0;
}
