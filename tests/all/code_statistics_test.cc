/*
 * Checks the counts per code that a run can print: their order and alignment, the words each code
 * gets, and their place in the output. Records are made by hand and passed straight to
 * CodeStatistics or RunOutput.
 */
#include "code_statistics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalog.h"
#include "faults.h"
#include "gnu_output.h"
#include "output_writer.h"
#include "run_output.h"

namespace {

Record Line(const char* code, Level level) { return Record{RecordKind::kFault, "a.txt", 1, level, code, "t"}; }

TEST(CodeStatistics, MostFirstThenByCodeAlignedAndNotesLeftOut) {
  CodeStatistics stats;
  // With nothing counted the text is empty, without even a line feed.
  EXPECT_EQ(stats.Lines(), "");
  for (int i = 0; i < 12; ++i) stats.Count(Line("SC3", Level::kError));
  stats.Count(Line(kCodeNotChecked, Level::kError));
  stats.Count(Line("SC1", Level::kWarning));
  stats.Count(Line(kCodeMended, Level::kNote));
  const std::string sc1 = FaultOf(FaultKind::kCommentFullWidth).utf8;
  const std::string sc3 = FaultOf(FaultKind::kCommandFullWidth).utf8;
  // Counts align right to the widest, 12, and codes are padded to the longest, SC-NOT-CHECKED. The
  // two counts of 1 tie, and '-' sorts before '1', so SC-NOT-CHECKED precedes SC1.
  EXPECT_EQ(stats.Lines(), "12  SC3             " + sc3 + "\n" +
                               " 1  SC-NOT-CHECKED  not checked\n"
                               " 1  SC1             " + sc1 + "\n");
}

TEST(CodeStatistics, EveryCodeHasItsWords) {
  for (const FaultInfo& fault : kFaults) EXPECT_EQ(CodeText(fault.code), fault.utf8);
  for (const char* code : {kCodeEncoding, kCodeNotChecked, kCodeSkipped, kCodeSharesReport, kCodeNotMended}) {
    EXPECT_NE(CodeText(code), "") << code;
  }
}

// The counts come after the records and before the summary, in the
// records' stream; without --statistics nothing is counted.
TEST(CodeStatistics, RunOutputWritesThemBeforeTheSummary) {
  for (bool statistics : {true, false}) {
    std::string lines;
    std::string watched;
    std::unique_ptr<OutputWriter> writer = MakeOutputWriter(OutputFormat::kGnu, {&lines, &watched, false, "9"});
    // The writer and the counts share one string, so the comparison below also proves their order;
    // a null third argument turns counting off.
    RunOutput output(writer.get(), nullptr, statistics ? &lines : nullptr);
    const Record record{RecordKind::kEncoding, "b.txt", 0, Level::kWarning, kCodeEncoding, "w"};
    output.Put(record);
    Totals totals;
    EXPECT_TRUE(output.Finish(totals, false));
    std::string counts = statistics ? "1  SC-ENCODING  not saved as Shift-JIS\n" : "";
    EXPECT_EQ(lines, GnuLine(record) + counts + SummaryLine(totals, false));
  }
}

}  // namespace
