#include "msvc_output.h"

#include <gtest/gtest.h>

#include <string>

#include "gnu_output.h"

namespace {

// Every kind of record in the two line formats side by side: a column
// where the record knows one, a line where it has one, the code always.
TEST(HumanLines, EveryKindOfRecordInGnuAndMsvcForms) {
  struct Case {
    Record record;
    const char* gnu;
    const char* msvc;
  };
  const Case cases[] = {
      {{RecordKind::kFault, "d/a.txt", 12, Level::kError, "SC3", "x y", 5, 6},
       "d/a.txt:12:5: error: x y [SC3]\n", "d/a.txt(12,5): error SC3: x y\n"},
      // A fault in a later piece of a long line: its column is not known.
      {{RecordKind::kFault, "d/a.txt", 7, Level::kWarning, "SC1", "w"},
       "d/a.txt:7: warning: w [SC1]\n", "d/a.txt(7): warning SC1: w\n"},
      {{RecordKind::kEncoding, "C:\\g\\a.txt", 0, Level::kWarning, kCodeEncoding, "looks saved as UTF-8"},
       "C:\\g\\a.txt: warning: looks saved as UTF-8 [SC-ENCODING]\n",
       "C:\\g\\a.txt : warning SC-ENCODING: looks saved as UTF-8\n"},
      {{RecordKind::kNotChecked, "g\\none", 0, Level::kError, kCodeNotChecked, "not checked: no such file"},
       "g\\none: error: not checked: no such file [SC-NOT-CHECKED]\n",
       "g\\none : error SC-NOT-CHECKED: not checked: no such file\n"},
      {{RecordKind::kSkipped, "a_check.txt", 0, Level::kWarning, kCodeSkipped, "skipped"},
       "a_check.txt: warning: skipped [SC-SKIPPED]\n", "a_check.txt : warning SC-SKIPPED: skipped\n"},
      {{RecordKind::kSharesReport, "a.ks", 0, Level::kWarning, kCodeSharesReport, "shares"},
       "a.ks: warning: shares [SC-SHARES-REPORT]\n", "a.ks : warning SC-SHARES-REPORT: shares\n"},
      {{RecordKind::kNotMended, "ro.txt", 0, Level::kError, kCodeNotMended, "not mended: read-only"},
       "ro.txt: error: not mended: read-only [SC-NOT-MENDED]\n",
       "ro.txt : error SC-NOT-MENDED: not mended: read-only\n"},
      {{RecordKind::kNotMended, "c.txt", 2, Level::kWarning, kCodeNotMended, "not mended: blank"},
       "c.txt:2: warning: not mended: blank [SC-NOT-MENDED]\n",
       "c.txt(2): warning SC-NOT-MENDED: not mended: blank\n"},
      {{RecordKind::kNotMended, "ro.txt", 0, Level::kNote, kCodeNotMended, "--fix will not write it"},
       "ro.txt: note: --fix will not write it [SC-NOT-MENDED]\n",
       "ro.txt : note SC-NOT-MENDED: --fix will not write it\n"},
      {{RecordKind::kMended, "a.txt", 2, Level::kNote, kCodeMended, "m"},
       "a.txt:2: mended: m [SC-MENDED]\n", "a.txt(2): mended SC-MENDED: m\n"},
      // No line may read as a GitHub workflow command; "::" elsewhere stays.
      {{RecordKind::kFault, "::error file=x::boom.txt", 1, Level::kError, "SC3", "x", 1, 2},
       "./::error file=x::boom.txt:1:1: error: x [SC3]\n", "./::error file=x::boom.txt(1,1): error SC3: x\n"},
      {{RecordKind::kNotChecked, "::", 0, Level::kError, kCodeNotChecked, "n"},
       "./::: error: n [SC-NOT-CHECKED]\n", "./:: : error SC-NOT-CHECKED: n\n"},
      {{RecordKind::kFault, ":a::b.txt", 3, Level::kError, "SC2", "x", 1},
       ":a::b.txt:3:1: error: x [SC2]\n", ":a::b.txt(3,1): error SC2: x\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GnuLine(c.record), c.gnu);
    EXPECT_EQ(MsvcLine(c.record), c.msvc);
  }
}

// A control byte would end the line, a byte of no UTF-8 character would
// make the output no UTF-8: both are escaped, in the path and the text.
TEST(HumanLines, MsvcEscapesAsGnuDoes) {
  const std::string path = "a\nb\x83\x5c(1).txt";
  Record record{RecordKind::kFault, path, 3, Level::kError, "SC3", "t\r\xff", 1, 2};
  EXPECT_EQ(MsvcLine(record), "a\\nb\\x83\\(1).txt(3,1): error SC3: t\\r\\xff\n");
}

}  // namespace
