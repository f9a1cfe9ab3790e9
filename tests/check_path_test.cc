#include "check_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PathCase {
  const char* scenario;
  const char* report;  // nullptr: refused as too long
};

// Shift-JIS characters whose second byte is the backslash.
#define SO "\x83\x5c"   // ソ
#define HYO "\x95\x5c"  // 表

const PathCase kPathCases[] = {
    {"C:\\scen\\ev01.txt", "C:\\scen\\ev01_check.txt"},
    {"ev01.txt", "ev01_check.txt"},
    {"ev01", "ev01_check.txt"},
    {"a.b.c", "a.b_check.txt"},
    {"dir.old\\ev01", "dir.old\\ev01_check.txt"},
    {"dir.old/ev01", "dir.old/ev01_check.txt"},
    {"scen/ev01.txt", "scen/ev01_check.txt"},
    {"C:ev01.txt", "C:ev01_check.txt"},
    {"/abs/dir/ev01.txt", "/abs/dir/ev01_check.txt"},
    {"mixed/dir\\ev01.txt", "mixed/dir\\ev01_check.txt"},
    // Empty base names.
    {"scen\\", "scen\\_check.txt"},
    {"scen/", "scen/_check.txt"},
    {".txt", "_check.txt"},
    {"", "_check.txt"},
    {"C:", "C:_check.txt"},
    {"C", "C_check.txt"},
    {".hidden/", ".hidden/_check.txt"},
    // The drive is the first two bytes whatever the first one is.
    {"\x81:x.txt", "\x81:x_check.txt"},
    {"1:.txt", "1:_check.txt"},
    // Second bytes 0x5C are no separators.
    {SO ".txt", SO "_check.txt"},
    {HYO "\\ev01.txt", HYO "\\ev01_check.txt"},
    {"x." SO, "x_check.txt"},
    {"dir." HYO "\\ev01", "dir." HYO "\\ev01_check.txt"},
    {"C:\\" SO "\\" HYO ".txt", "C:\\" SO "\\" HYO "_check.txt"},
    // A lead byte before a byte that cannot be its second byte stands alone:
    // the dot or separator after it counts. UTF-8 names end so (あ).
    {"\xe3\x81\x82.txt", "\xe3\x81\x82_check.txt"},
    {"v1.0\xe3\x81\x82/scene", "v1.0\xe3\x81\x82/scene_check.txt"},
    {"x.\x81/y", "x.\x81/y_check.txt"},
    {"x\x9f.txt", "x\x9f_check.txt"},
    {"x.\xe0/y", "x.\xe0/y_check.txt"},
    {"x\xfc.txt", "x\xfc_check.txt"},
    // A lead byte as the last byte is dropped.
    {"ab\x81", "ab_check.txt"},
    {"ab.txt\x81", "ab_check.txt"},
    {"dir\\\xe0", "dir\\_check.txt"},
};

void PrintTo(const PathCase& c, std::ostream* os) {
  *os << testing::PrintToString(std::string(c.scenario));
}

class CheckPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(CheckPathTest, DerivesReportPath) {
  const PathCase& c = GetParam();
  char out[kPathSize];
  EXPECT_EQ(MakeCheckFilePath(c.scenario, out), 1);
  EXPECT_EQ(std::string(out), c.report);
}

INSTANTIATE_TEST_SUITE_P(Paths, CheckPathTest, testing::ValuesIn(kPathCases));

TEST(CheckPathLimit, FitsExactly259Bytes) {
  // 249 bytes of stem and "_check.txt" are 259 bytes.
  std::string stem = "dir/" + std::string(245, 'a');
  char out[kPathSize];
  ASSERT_EQ(MakeCheckFilePath((stem + ".txt").c_str(), out), 1);
  EXPECT_EQ(std::string(out), stem + "_check.txt");
  EXPECT_EQ(std::string(out).size(), 259u);
}

TEST(CheckPathLimit, RefusesOneByteMore) {
  std::string stem(250, 'a');
  char out[kPathSize];
  out[0] = 'x';
  EXPECT_EQ(MakeCheckFilePath((stem + ".txt").c_str(), out), 0);
  EXPECT_EQ(out[0], '\0');
}

TEST(CheckPathLimit, LongExtensionDoesNotCount) {
  std::string scenario = "ev01." + std::string(5000, 'x');
  char out[kPathSize];
  ASSERT_EQ(MakeCheckFilePath(scenario.c_str(), out), 1);
  EXPECT_EQ(std::string(out), "ev01_check.txt");
}

TEST(CheckPathLimit, RefusesVeryLongPath) {
  std::string scenario(100000, 'a');
  char out[kPathSize];
  EXPECT_EQ(MakeCheckFilePath(scenario.c_str(), out), 0);
}

}  // namespace
