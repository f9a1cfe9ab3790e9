#include "gnu_output.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

Record Finding(std::string_view path, unsigned long long line, Level level, std::string_view text) {
  return Record{RecordKind::kFault, path, line, level, "SC1", text};
}

TEST(GnuOutput, Lines) {
  EXPECT_EQ(GnuLine(Finding("d/a.txt", 12, Level::kError, "x y")), "d/a.txt:12: error: x y [SC1]\n");
  EXPECT_EQ(GnuLine(Finding("C:\\g\\a.txt", 0, Level::kWarning, "w")), "C:\\g\\a.txt: warning: w [SC1]\n");
  EXPECT_EQ(GnuLine(Record{RecordKind::kMended, "a.txt", 2, Level::kNote, "SC-MENDED", "m"}),
            "a.txt:2: mended: m [SC-MENDED]\n");
  // Control bytes are escaped, so that a finding stays one line, and so is
  // a byte of no UTF-8 character (a Shift-JIS name's); a backslash stays.
  EXPECT_EQ(GnuLine(Finding("a\nb\tc\rd\x1b\x7f\x01\x83\x5c%:,.txt"s, 3, Level::kError, "t\n\xff")),
            "a\\nb\\tc\\rd\\x1b\\x7f\\x01\\x83\\%:,.txt:3: error: t\\n\\xff [SC1]\n");
}

}  // namespace
