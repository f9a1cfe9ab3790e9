/*
 * Holds the conversions between paths and file URIs, and the tidy paths given to tools, to tables
 * of expected strings. The path style is an argument and not taken from the system, so the POSIX
 * and Windows rows all run in the same build. The rows are plain strings and no file is opened.
 */
#include "file_uri.h"

#include <gtest/gtest.h>

namespace {

TEST(FileUri, PathsAsUris) {
  struct Case {
    const char* path;
    PathStyle style;
    const char* uri;
  } cases[] = {
      {"d/a b.txt", PathStyle::kPosix, "d/a%20b.txt"},
      {"././/d/a.txt", PathStyle::kPosix, "d/a.txt"},
      {"c:%#?.txt", PathStyle::kPosix, "c%3A%25%23%3F.txt"},  // no scheme, no fragment
      {"\x91\xe6.txt", PathStyle::kPosix, "%91%E6.txt"},
      {"/srv/g/a.txt", PathStyle::kPosix, "file:///srv/g/a.txt"},
      {"d\\a.txt", PathStyle::kWindows, "d/a.txt"},
      {"C:\\g\\\xe7\xac\xac.txt", PathStyle::kWindows, "file:///C:/g/%E7%AC%AC.txt"},
      {"\\\\host\\share\\a.txt", PathStyle::kWindows, "file://host/share/a.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(PathToUri(c.path, c.style), c.uri) << c.path;
  // With the last argument true the URI ends in a slash. Without it, a relative reference resolved
  // against the URI would replace "g" instead of going below it.
  EXPECT_EQ(PathToUri("/srv/g", PathStyle::kPosix, true), "file:///srv/g/");
}

// The paths GitHub and SARIF give: the same tidy form on every system, and
// relative to the folder the run is in where they lie under it.
TEST(FileUri, ToolPaths) {
  struct Case {
    const char* path;
    PathStyle style;
    // An empty folder leaves an absolute path absolute; a slash at the folder's end makes no
    // difference.
    const char* folder;
    const char* tool_path;
  } cases[] = {
      {"./scenario/a.txt", PathStyle::kPosix, "", "scenario/a.txt"},
      {"scenario//a.txt", PathStyle::kPosix, "", "scenario/a.txt"},
      {"./x/../y/./a.txt", PathStyle::kPosix, "", "y/a.txt"},
      {"../up/a.txt", PathStyle::kPosix, "/srv/g", "../up/a.txt"},
      {"a/../../b.txt", PathStyle::kPosix, "", "../b.txt"},
      {".", PathStyle::kPosix, "", "."},
      {"/srv/g/d/a.txt", PathStyle::kPosix, "/srv/g", "d/a.txt"},
      {"/srv/g/./d//../a.txt", PathStyle::kPosix, "/srv/g/", "a.txt"},
      {"/srv/game/a.txt", PathStyle::kPosix, "/srv/g", "/srv/game/a.txt"},  // not under it
      {"/srv/g/a.txt", PathStyle::kPosix, "", "/srv/g/a.txt"},
      {"/../srv//a.txt", PathStyle::kPosix, "", "/srv/a.txt"},
      {"d\\a.txt", PathStyle::kPosix, "", "d\\a.txt"},  // a POSIX name may hold '\\'
      {".\\d\\\\a.txt", PathStyle::kWindows, "", "d/a.txt"},
      {"c:\\Work\\G\\d\\a.txt", PathStyle::kWindows, "C:\\work\\g", "d/a.txt"},
      {"D:\\g\\a.txt", PathStyle::kWindows, "C:\\g", "D:/g/a.txt"},
      {"\\\\host\\share\\g\\a.txt", PathStyle::kWindows, "\\\\host\\share", "g/a.txt"},
      {"\\\\host\\other\\a.txt", PathStyle::kWindows, "\\\\host\\share", "//host/other/a.txt"},
  };
  // In "a/../../b.txt" the first ".." cancels "a" and the second stays, giving "../b.txt"; at the
  // root a ".." is dropped. Windows rows match the folder without regard to case.
  for (const Case& c : cases) EXPECT_EQ(ToolPath(c.path, c.style, c.folder), c.tool_path) << c.path;
}

TEST(FileUri, FileUrisToPaths) {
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
    // EXPECT_EQ does not stop the test, so a URI wrongly accepted gets here with a null c.path,
    // which must not be compared with a std::string.
    if (ok && c.path != nullptr) {
      EXPECT_EQ(path, c.path);
    }
  }
}

}  // namespace
