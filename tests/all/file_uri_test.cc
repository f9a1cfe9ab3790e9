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
  EXPECT_EQ(PathToUri("/srv/g", PathStyle::kPosix, true), "file:///srv/g/");
}

}  // namespace
