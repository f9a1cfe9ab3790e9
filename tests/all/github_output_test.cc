#include "github_output.h"

#include <gtest/gtest.h>

namespace {

Record Finding(std::string_view path, unsigned long long line, Level level, std::string_view text) {
  return Record{RecordKind::kFault, path, line, level, "SC1", text};
}

TEST(GithubOutput, Escaping) {
  EXPECT_EQ(GithubCommand(Finding("d/a.txt", 12, Level::kError, "x")),
            "::error file=d/a.txt,line=12,title=SC1 FullWidthCommentMark::x\n");
  EXPECT_EQ(GithubCommand(Finding("a.txt", 0, Level::kWarning, "w")),
            "::warning file=a.txt,title=SC1 FullWidthCommentMark::w\n");
  // Properties escape % : and ,; the message only %. CR and LF are
  // escaped as in the GNU lines before GitHub sees them.
  EXPECT_EQ(GithubCommand(Finding("C:\\%a,b:c\r\nd.txt", 5, Level::kError, "50% a:b,c\r\nd")),
            "::error file=C%3A\\%25a%2Cb%3Ac\\r\\nd.txt,line=5,title=SC1 FullWidthCommentMark::50%25 a:b,c\\r\\nd\n");
  // Every other control byte and every byte of no UTF-8 character as the
  // GNU lines write them.
  EXPECT_EQ(GithubCommand(Record{RecordKind::kMended, "a\tb\x1b\x91\xe6.txt", 2, Level::kNote, "SC-MENDED", "m\x7f"}),
            "::notice file=a\\tb\\x1b\\x91\\xe6.txt,line=2,title=SC-MENDED Mended::mended: m\\x7f\n");
}

// The columns where the record knows them, and the title of every kind's
// rule: the code and the name, as SARIF's rules give them.
TEST(GithubOutput, ColumnsAndTitles) {
  struct Case {
    Record record;
    const char* command;
  };
  const Case cases[] = {
      {{RecordKind::kFault, "a.txt", 3, Level::kError, "SC3", "t", 1, 2},
       "::error file=a.txt,line=3,col=1,endColumn=2,title=SC3 FullWidthCommandMark::t\n"},
      {{RecordKind::kFault, "a.txt", 4, Level::kError, "SC4", "t", 1, 5},
       "::error file=a.txt,line=4,col=1,endColumn=5,title=SC4 CommandNotAtLineStart::t\n"},
      // To the line's end: a start column alone.
      {{RecordKind::kFault, "a.txt", 5, Level::kError, "SC2", "t", 1, 0},
       "::error file=a.txt,line=5,col=1,title=SC2 BlankLineBeforeCommand::t\n"},
      // A piece inside a long line: no columns are known.
      {{RecordKind::kFault, "a.txt", 6, Level::kWarning, "SC1", "t", 0, 0},
       "::warning file=a.txt,line=6,title=SC1 FullWidthCommentMark::t\n"},
      {{RecordKind::kEncoding, "a.txt", 0, Level::kWarning, kCodeEncoding, "t"},
       "::warning file=a.txt,title=SC-ENCODING NotShiftJis::t\n"},
      {{RecordKind::kNotChecked, "a.txt", 0, Level::kError, kCodeNotChecked, "t"},
       "::error file=a.txt,title=SC-NOT-CHECKED NotChecked::t\n"},
      {{RecordKind::kSkipped, "a.txt", 0, Level::kWarning, kCodeSkipped, "t"},
       "::warning file=a.txt,title=SC-SKIPPED CheckReport::t\n"},
      {{RecordKind::kSharesReport, "a.txt", 0, Level::kWarning, kCodeSharesReport, "t"},
       "::warning file=a.txt,title=SC-SHARES-REPORT SharedReport::t\n"},
      {{RecordKind::kNotMended, "a.txt", 2, Level::kWarning, kCodeNotMended, "t"},
       "::warning file=a.txt,line=2,title=SC-NOT-MENDED NotMended::t\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(GithubCommand(c.record), c.command);
}

}  // namespace
