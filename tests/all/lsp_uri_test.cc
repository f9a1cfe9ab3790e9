// file: URIs turned to paths in either system's style.
#include "lsp_uri.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Escapes are decoded to raw bytes, so %E3%81%82 becomes e3 81 82, while a cut-short %2, a non-hex
// %zz and a %00 are refused.
TEST(LspUri, FileUrisToPaths) {
  struct Case {
    const char* uri;
    PathStyle style;
    const char* path;  // nullptr: refused
  } cases[] = {
      {"file:///home/a%20b/%E3%81%82.txt", PathStyle::kPosix, "/home/a b/\xe3\x81\x82.txt"},
      {"file://localhost/tmp/x", PathStyle::kPosix, "/tmp/x"},
      {"FILE:///tmp/x?query#frag", PathStyle::kPosix, "/tmp/x"},
      {"file://server/tmp/x", PathStyle::kPosix, nullptr},
      {"file:///tmp/%2", PathStyle::kPosix, nullptr},
      {"file:///tmp/%zz", PathStyle::kPosix, nullptr},
      {"file:///tmp/a%00b", PathStyle::kPosix, nullptr},
      {"untitled:Untitled-1", PathStyle::kPosix, nullptr},
      {"file:///C:/Games/a.txt", PathStyle::kWindows, "C:\\Games\\a.txt"},
      {"file:///c%3A/Games/a%20b.txt", PathStyle::kWindows, "c:\\Games\\a b.txt"},
      {"file://server/share/a.txt", PathStyle::kWindows, "\\\\server\\share\\a.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    std::string path;
    bool ok = FileUriToPath(c.uri, c.style, &path);
    EXPECT_EQ(ok, c.path != nullptr);
    // Both conditions matter: comparing a std::string with a null c.path is undefined, and a
    // refused row's path goes unchecked.
    if (ok && c.path != nullptr) {
      EXPECT_EQ(path, c.path);
    }
  }
}

}  // namespace
