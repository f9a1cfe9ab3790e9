#include "github_output.h"

#include <gtest/gtest.h>

namespace {

Record Finding(std::string_view path, unsigned long long line, Level level, std::string_view text) {
  return Record{RecordKind::kFault, path, line, level, "SC1", text};
}

TEST(GithubOutput, Escaping) {
  EXPECT_EQ(GithubCommand(Finding("d/a.txt", 12, Level::kError, "x")), "::error file=d/a.txt,line=12::x\n");
  EXPECT_EQ(GithubCommand(Finding("a.txt", 0, Level::kWarning, "w")), "::warning file=a.txt::w\n");
  // Properties escape % : and ,; the message only %. CR and LF are
  // escaped as in the GNU lines before GitHub sees them.
  EXPECT_EQ(GithubCommand(Finding("C:\\%a,b:c\r\nd.txt", 5, Level::kError, "50% a:b,c\r\nd")),
            "::error file=C%3A\\%25a%2Cb%3Ac\\r\\nd.txt,line=5::50%25 a:b,c\\r\\nd\n");
  // Every other control byte and every byte of no UTF-8 character as the
  // GNU lines write them.
  EXPECT_EQ(GithubCommand(Record{RecordKind::kMended, "a\tb\x1b\x91\xe6.txt", 2, Level::kNote, "SC-MENDED", "m\x7f"}),
            "::notice file=a\\tb\\x1b\\x91\\xe6.txt,line=2::mended: m\\x7f\n");
}

}  // namespace
